// machine_id_probe read|create prints the manager's result, id and hardware id, and the service's text; the warnings
// that the manager traced go to the error output, one a line.
// machine_id_probe lock|unlock KEY takes the right to write a key below HKEY_LOCAL_MACHINE away, or gives it back.
// machine_id_probe firmware prints the system's SMBIOS answer in hexadecimal.

#include <cstdio>
#include <string>
#include <vector>

#include "base/native/windows.h"
#include "net/machineid/service.h"
#include "system/startup/framework.h"
#include "tests/support/trace_recorder.h"

#include <sddl.h>

namespace {

const KivBasFrameworkStatics statics;

int SetAccess(const wchar_t* path, const wchar_t* rights) {
  HKEY key = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(rights, SDDL_REVISION_1, &descriptor, nullptr)) return 1;
  if (const LSTATUS error = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, WRITE_DAC, &key)) return error;
  return RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor);
}

int PrintFirmwareTable() {
  std::vector<uint8_t> answer(0x10000);
  answer.resize(GetSystemFirmwareTable(0x52534D42, 0, answer.data(), answer.size()));
  for (const uint8_t byte : answer) std::printf("%02x", byte);
  return 0;
}

}  // namespace

int wmain(int, wchar_t** arguments) {
  const std::wstring verb = arguments[1];
  if (verb == L"lock") return SetAccess(arguments[2], L"D:P(A;;KRWD;;;WD)");
  if (verb == L"unlock") return SetAccess(arguments[2], L"D:P(A;;KA;;;WD)");
  if (verb == L"firmware") return PrintFirmwareTable();

  if (Failed(KivBasStartFramework())) return 1;
  const auto mode = verb == L"create" ? KivFmwMachineIdMode::kCreate : KivFmwMachineIdMode::kRead;
  KivBasString id;
  KivBasString hardware_id;
  KivBasString identity;
  TraceRecorder recorder;
  const KivBasResult result = KivCSCommonMachineIdManager(mode, recorder.logger()).GetMachineId(id, hardware_id);
  for (const std::wstring& warning : recorder.At(KivLogLevel::kWarn)) std::fprintf(stderr, "%ls\n", warning.c_str());
  KivBasRefPtr<KivFmwMachineIdService> service;
  if (Failed(CreateMachineIdService(mode, service)) || Failed(service->GetMachineId(identity))) return 1;
  std::printf("%u %ls %ls %ls", ToUnsigned(result), id.CStr(), hardware_id.CStr(), identity.CStr());
  return 0;
}
