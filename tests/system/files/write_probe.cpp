// write_probe write PATH TEXT | copy SOURCE TARGET | create SOURCE TARGET | ensure FOLDER -
// Writes the text, copies over an existing target (create: only where there is none), or makes a folder, without
// following a link.
// The exit code is the operation's result.

#include <string>

#include "base/streams/stream.h"
#include "system/files/write_without_links.h"
#include "system/startup/base_init.h"

namespace {

KivBasResult Write(const wchar_t* path, const std::wstring& text) {
  KivBasFileStream file;
  KIV_TRY(KivBasCreateForWritingWithoutLinks(path, KivBasFileShare::kRead, file));
  KIV_TRY(file.Write(text.data(), text.size() * sizeof(wchar_t)));
  return file.Close();
}

KivBasResult Run(const std::wstring& command, const wchar_t* path, const wchar_t* other) {
  KIV_TRY(BasFrameworkInit());
  if (command == L"write") return Write(path, other);
  if (command == L"copy") return KivBasCopyFileWithoutLinks(path, other, KivBasIfExists::kReplace);
  if (command == L"ensure") return KivBasEnsureDirectoryWithoutLinks(path);
  if (command == L"create") return KivBasCopyFileWithoutLinks(path, other, KivBasIfExists::kFail);
  return BAS_E_INVALIDARG;
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
  return ToSigned(count < 4 ? BAS_E_INVALIDARG : Run(arguments[1], arguments[2], arguments[3]));
}
