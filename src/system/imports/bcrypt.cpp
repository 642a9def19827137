// libcurl's random numbers come from bcrypt.dll, which is not among the libraries that Windows always maps from its own
// folder. Defined here in place of the import library, the call loads it by full path on first use, rather than have
// Windows look for it beside the program as that starts.

#include "base/native/windows.h"
#include "system/process/system_entry_point.h"

// These need Windows' headers before them.
#include <bcrypt.h>

namespace {

constinit KivBasSystemEntryPoint<decltype(::BCryptGenRandom)> generate_random(L"bcrypt.dll", "BCryptGenRandom");

}  // namespace

extern "C" NTSTATUS WINAPI BCryptGenRandom(BCRYPT_ALG_HANDLE algorithm, PUCHAR buffer, ULONG size, ULONG flags) {
  const auto generate = generate_random.Get();
  return generate ? generate(algorithm, buffer, size, flags) : STATUS_ENTRYPOINT_NOT_FOUND;
}
