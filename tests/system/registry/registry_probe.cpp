// registry_probe write|read|delete VIEW PATH: one value of each type below HKEY_LOCAL_MACHINE. The exit code is the
// result.

#include <cstdio>
#include <cwchar>

#include "system/registry/key.h"
#include "system/startup/base_init.h"

namespace {

KivBasResult Write(KivBasRegKey& key, KivBasStringView path) {
  constexpr uint8_t kBytes[] = {0x00, 0xFF, 0x10};
  KIV_TRY(key.Create(path));
  KIV_TRY(key.WriteString(L"text", L"two words"));
  KIV_TRY(key.WriteDword(L"dword", 0x12345678));
  KIV_TRY(key.WriteQword(L"qword", 0x1122334455667788));
  return key.WriteBinary(L"binary", kBytes);
}

KivBasResult Read(KivBasRegKey& key, KivBasStringView path) {
  KivBasString text;
  uint32_t dword = 0;
  uint64_t qword = 0;
  KivBasByteVector bytes;
  KIV_TRY(key.Open(path));
  KIV_TRY(key.ReadString(L"text", text));
  KIV_TRY(key.ReadDword(L"dword", dword));
  KIV_TRY(key.ReadQword(L"qword", qword));
  KIV_TRY(key.ReadBinary(L"binary", bytes));
  KivBasStringA utf8;
  KIV_TRY(utf8.AssignUtf8FromWide(text));
  std::printf("%s|%x|%llx|", utf8.CStr(), dword, qword);
  for (uint8_t byte : bytes) std::printf("%02x", byte);
  return BAS_OK;
}

KivBasResult Run(KivBasStringView command, KivBasRegOptions view, KivBasStringView path) {
  KIV_TRY(BasFrameworkInit());
  KivBasRegKey key(HKEY_LOCAL_MACHINE);
  KIV_TRY(key.SetOptions(view));
  if (command == L"write") return Write(key, path);
  return command == L"read" ? Read(key, path) : key.DeleteSubkeyTree(path);
}

}  // namespace

int wmain(int, wchar_t** arguments) {
  return ToSigned(Run(arguments[1], KivBasRegOptions(std::wcstoul(arguments[2], nullptr, 10)), arguments[3]));
}
