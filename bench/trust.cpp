// trust_bench SMALL_FILE LARGE_FILE: the whole check of a signed file against reading it and taking its SHA-256.

#include <openssl/evp.h>

#include <vector>

#include "base/native/windows.h"
#include "bench/support/measure.h"
#include "formats/trust/openssl_library.h"
#include "formats/trust/verified_file.h"
#include "system/startup/base_init.h"

#include <psapi.h>

namespace {

// Checks a small file and then a large one, printing the peak memory after each, and then times
// the check of the large one against plain reading and hashing. The peak belongs to the process
// and does not fall, so the small file must come first; the rise between the figures is what the
// large one added.
const KivFmwOpenSslLibrary openssl;

void Check(const wchar_t* path) { Require(KivFmwVerifiedFile().Open(path)); }

void Hash(const wchar_t* path) {
  const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EVP_MD_CTX* const context = EVP_MD_CTX_new();
  Require(file != INVALID_HANDLE_VALUE && EVP_DigestInit(context, EVP_sha256()) ? BAS_OK : BAS_E_FAIL);
  std::vector<uint8_t> buffer(256 << 10);
  // A read of zero bytes is the end of the file.
  for (DWORD done = 0; ReadFile(file, buffer.data(), buffer.size(), &done, nullptr) && done != 0;) {
    EVP_DigestUpdate(context, buffer.data(), done);
  }
  // The 32 bytes of the digest overwrite the start of the buffer, whose content has been hashed by
  // then.
  EVP_DigestFinal(context, buffer.data(), nullptr);
  EVP_MD_CTX_free(context);
  CloseHandle(file);
}

size_t PeakKibAfterChecking(const wchar_t* path) {
  Check(path);
  PROCESS_MEMORY_COUNTERS counters{};
  Require(GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)) ? BAS_OK : KivBasLastError());
  return counters.PeakWorkingSetSize >> 10;
}

}  // namespace

int wmain(int, wchar_t** arguments) {
  Require(BasFrameworkInit());
  const wchar_t* const large = arguments[2];
  const size_t small_peak = PeakKibAfterChecking(arguments[1]);
  const size_t large_peak = PeakKibAfterChecking(large);
  printf("peak memory: %zu KiB after the small file, %zu KiB after the large one\n", small_peak, large_peak);
  Compare(
      "checking a 64 MiB file / its SHA-256", 1.15, [&] { Check(large); }, [&] { Hash(large); });
  return 0;
}
