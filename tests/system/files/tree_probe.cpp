// tree_probe list TREE | copy TREE TARGET | move SOURCE TARGET | delete TREE
// The exit code is the operation's result. A listing has one line of UTF-8 for each entry: kind, size, relative path.

#include <cstdio>
#include <string>

#include "system/files/copy_move.h"
#include "system/files/delete.h"
#include "system/files/directories.h"
#include "system/files/directory_enumerator.h"
#include "system/startup/base_init.h"

namespace {

std::wstring Below(const std::wstring& folder, const KivBasDirectoryEntry& entry) {
  return folder + L'\\' + entry.GetName().Data();
}

KivBasResult List(const std::wstring& folder, const std::wstring& shown) {
  return KivBasForEachDirectoryEntry(folder, {}, KivBasEntryFilter::kChildren, [&](const KivBasDirectoryEntry& entry) {
    const KivBasFileBasicInfo info = entry.GetAttributes();
    const char* const kind = info.IsReparsePoint() ? "link" : info.IsDirectory() ? "folder" : "file";
    KivBasStringA name;
    KIV_TRY(name.AssignUtf8FromWide(Below(shown, entry)));
    std::printf("%s %llu %s\n", kind, entry.GetSize(), name.CStr());
    return info.IsDirectory() && !info.IsReparsePoint() ? List(Below(folder, entry), Below(shown, entry)) : BAS_OK;
  });
}

KivBasResult Copy(const std::wstring& source, const std::wstring& target) {
  KIV_TRY(KivBasCreateDirectoryTree(target));
  constexpr auto kNoLinks = KivBasEntryFilter::kFiles | KivBasEntryFilter::kDirectories;
  return KivBasForEachDirectoryEntry(source, {}, kNoLinks, [&](const KivBasDirectoryEntry& entry) {
    if (entry.GetAttributes().IsDirectory()) return Copy(Below(source, entry), Below(target, entry));
    return KivBasCopyFile(Below(source, entry), Below(target, entry), KivBasIfExists::kFail);
  });
}

KivBasResult Run(const std::wstring& command, const wchar_t* path, const wchar_t* target) {
  KIV_TRY(BasFrameworkInit());
  if (command == L"list") return List(path, L".");
  if (command == L"copy") return Copy(path, target);
  if (command == L"move") return KivBasMoveFile(path, target, KivBasIfExists::kFail);
  if (command == L"delete")
    return KivBasDeleteDirectoryTree(path, KivBasRecursive::kYes, KivBasDeleteFlags::kClearAttributes);
  return BAS_E_INVALIDARG;
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
  return ToSigned(count < 3 ? BAS_E_INVALIDARG : Run(arguments[1], arguments[2], arguments[3]));
}
