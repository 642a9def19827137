#include "formats/trust/openssl_library.h"

#include <openssl/crypto.h>

#include "base/sync/spin_lock.h"

namespace {

// The exit handler would outlive an unloaded library, and a configuration file would come from outside.
constexpr uint64_t kOptions =
    OPENSSL_INIT_NO_ATEXIT | OPENSSL_INIT_NO_LOAD_CONFIG | OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS;

constinit KivBasSpinLock start_lock;
constinit uint32_t start_count = 0;

}  // namespace

KivBasResult KivFmwOpenSslStartup() {
  const KivBasSpinLockGuard guard(start_lock);
  if (start_count == 0 && !OPENSSL_init_crypto(kOptions, nullptr)) return BAS_E_FAIL;
  ++start_count;
  return BAS_OK;
}

KivBasResult KivFmwOpenSslShutdown() {
  const KivBasSpinLockGuard guard(start_lock);
  if (start_count == 0) return BAS_E_OUTOFMEMORY;
  if (--start_count == 0) OPENSSL_cleanup();
  return BAS_OK;
}
