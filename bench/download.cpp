// download_bench URL FILE saves one download and prints the most memory that the process has had, in bytes.

#include <cstdio>

#include "formats/trust/openssl_library.h"
#include "net/http/session.h"
#include "system/files/file_stream.h"
#include "system/startup/base_init.h"

#include <psapi.h>

namespace {

// Sends one GET with a file stream as the sink of the response, then reports the peak working set
// of the whole process.
const KivFmwOpenSslLibrary openssl;

KivBasResult Download(const wchar_t* url, const wchar_t* path) {
  KIV_TRY(BasFrameworkInit());
  // Declared before the session and the request, so it is destroyed after the request that was
  // given its address.
  KivBasFileStream file;
  KivBasRefPtr<KivFmwHttpSession> session;
  KivBasRefPtr<KivFmwHttpRequest> request;
  KivBasRefPtr<KivFmwHttpResponse> response;
  KIV_TRY(file.CreateForWriting(path));
  KIV_TRY(KivFmwHttpSession::Acquire(session));
  KIV_TRY(session->CreateRequest(request));
  KIV_TRY(request->SetMethod("GET"));
  KIV_TRY(request->SetUrl(url));
  request->SetLimits(KivFmwHttpLimitsFor(KivFmwHttpPurpose::kPackage));
  request->SetResponseStream(&file);
  return request->Send(response);
}

}  // namespace

int wmain(int, wchar_t** arguments) {
  // The peak is printed even when the download failed, and the exit code carries the result.
  // Memory freed on return still counts, since a peak does not fall.
  const KivBasResult result = Download(arguments[1], arguments[2]);
  PROCESS_MEMORY_COUNTERS memory{};
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
  std::printf("%lu", memory.PeakWorkingSetSize);
  return ToSigned(result);
}
