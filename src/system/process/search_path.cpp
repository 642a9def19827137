#include "system/process/search_path.h"

#include "base/native/counted_string.h"
#include "base/native/nt_api.h"
#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"
#include "system/process/image_path.h"
#include "system/process/module_lookup.h"

namespace {

constexpr wchar_t kSeparator = L';';

// A folder with the separator in its name cannot be listed: its second half would count as a relative folder.
KivBasResult AddFolder(KivBasStringView folder, KivBasString& list) {
  if (folder.IsEmpty() || folder.Contains(kSeparator)) return BAS_OK;
  return list.IsEmpty() ? list.Assign(folder) : list.Append(kSeparator, folder);
}

// The process's own path lists "." on older systems, and may be null.
KivBasResult AddProcessFolders(KivBasString& list) {
  KivBasStringVector folders;
  KIV_TRY(KivBasSplitText(BasViewOf(BasCurrentPeb()->ProcessParameters->DllPath), {&kSeparator, 1},
                          KivBasSplit::kDropEmpty, folders));
  for (const KivBasString& folder : folders) {
    if (folder.View().IsAbsolutePath() && !folder.EndsWith(L":")) KIV_TRY(AddFolder(folder, list));
  }
  return BAS_OK;
}

KivBasResult AddFoldersOfProgram(KivBasStringView image_path, KivBasStringView extra_directory, KivBasString& list) {
  KivBasString full_path;
  KIV_TRY(KivBasGetFullPath(image_path, full_path));
  KIV_TRY(AddFolder(KivBasPathParentViewOf(full_path), list));

  KivBasString system;
  KIV_TRY(KivBasGetSystemModuleDirectory(system));
  KIV_TRY(AddFolder(system, list));
  KIV_TRY(AddFolder(KivBasPathParentViewOf(system), list));
  KIV_TRY(AddFolder(extra_directory, list));
  return AddProcessFolders(list);
}

}  // namespace

KivBasResult KivBasGetFullPathName(KivBasStringView image_path, KivBasStringView extra_directory,
                                   KivBasString& search_path) {
  KivBasString list;
  KIV_TRY(AddFoldersOfProgram(image_path, extra_directory, list));
  search_path = std::move(list);
  return BAS_OK;
}

KivBasResult KivBasResolveModulePath(KivBasStringView module_name, KivBasString& search_path) {
  KivBasString image_path;
  KIV_TRY(KivBasReadProcessImagePathFromPeb(NtCurrentProcess(), image_path));
  KivBasString list;
  KIV_TRY(AddFolder(KivBasPathParentViewOf(module_name), list));
  KIV_TRY(AddFoldersOfProgram(image_path, {}, list));
  search_path = std::move(list);
  return BAS_OK;
}

KivBasResult KivBasGetSystemModuleDirectory(KivBasString& directory) {
  return KivBasGetModuleDirectory(BasNtApi().module, directory);
}
