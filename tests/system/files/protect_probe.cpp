// protect_probe protect FOLDER | owner PATH
// protect makes the shared data folders on the way to FOLDER the process's own (the exit code is the result, and a
// refusal prints what is in the way and its owner); owner
// prints the owner of a file or folder as a SID text and the rights that its access list grants, as SDDL.

#include <cstdio>
#include <string_view>
#include <vector>

#include "base/native/windows.h"
#include "system/files/protected_folders.h"
#include "system/startup/base_init.h"

#include <sddl.h>

namespace {

int PrintSecurity(const wchar_t* path) {
  DWORD size = 0;
  constexpr SECURITY_INFORMATION kParts = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  GetFileSecurityW(path, kParts, nullptr, 0, &size);
  std::vector<BYTE> descriptor(size);
  if (!GetFileSecurityW(path, kParts, descriptor.data(), size, &size)) return static_cast<int>(GetLastError());
  wchar_t* text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor.data(), SDDL_REVISION_1, kParts, &text, nullptr))
    return static_cast<int>(GetLastError());
  std::printf("%ls\n", text);
  LocalFree(text);
  return 0;
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
  if (count < 3 || Failed(BasFrameworkInit())) return ToSigned(BAS_E_INVALIDARG);
  const std::wstring_view command = arguments[1];
  if (command == L"owner") return PrintSecurity(arguments[2]);
  if (command == L"protect") {
    KivBasProtectionRefusal refusal;
    const KivBasResult result = KivBasProtectDataFolders(arguments[2], refusal);
    KivBasString owner;
    if (refusal.owner.sub_authority_count > 0) (void)KivBasSidToString(refusal.owner, owner);
    if (Failed(result)) std::printf("%ls %ls\n", refusal.path.CStr(), owner.CStr());
    return ToSigned(result);
  }
  return ToSigned(BAS_E_INVALIDARG);
}
