#include "system/files/checked_folder.h"

#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"
#include "base/text/text_compare.h"
#include "system/files/directories.h"
#include "system/files/nt_path.h"
#include "system/files/open_file.h"
#include "system/files/temp_names.h"
#include "system/folders/known_folders.h"

namespace {

constexpr ACCESS_MASK kFolderAccess = FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr ULONG kFolderOptions = FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT;

// A drive's root keeps its backslash: without it the name is the volume's.
KivBasStringView WithoutTrailingBackslash(KivBasStringView folder) {
  return folder.EndsWith(L":\\") ? folder : folder.TrimmedRight(L"\\");
}

bool IsAtOrBelow(KivBasStringView path, KivBasStringView folder) {
  folder = folder.TrimmedRight(L"\\");
  if (folder.IsEmpty() || !KivBasStartsWithNoCase(path, folder)) return false;
  return path.Length() == folder.Length() || path[folder.Length()] == L'\\';
}

// The folder that holds an entry. A drive's root keeps its backslash, and is its own parent.
KivBasStringView ParentOf(KivBasStringView nt_path) {
  const size_t separator = nt_path.FindLastChar(L'\\');
  if (separator == kKivBasNotFound || nt_path.EndsWith(L":\\")) return nt_path;
  const KivBasStringView parent = nt_path.Left(separator);
  return parent.EndsWith(L":") ? nt_path.Left(separator + 1) : parent;
}

// The longest of the roots that holds the folder; without one, the folder above it.
class Roots {
 public:
  KivBasResult Find(KivBasStringView nt_folder, KivBasStringView base, KivBasStringView& root) {
    KivBasString folder;
    if (Succeeded(KivBasGetTempDirectoryToBuffer(folder))) KIV_TRY(BasDosPathToNtPath(folder, temp_));
    if (Succeeded(KivBasGetKnownFolder(KivBasFolderId::kCommonAppData, folder)))
      KIV_TRY(BasDosPathToNtPath(folder, data_));
    if (!base.IsEmpty()) KIV_TRY(BasDosPathToNtPath(base, base_));
    root = {};
    for (const KivBasStringView candidate : {temp_.View(), data_.View(), base_.View()}) {
      if (IsAtOrBelow(nt_folder, candidate) && candidate.Length() > root.Length())
        root = WithoutTrailingBackslash(candidate);
    }
    if (root.IsEmpty()) root = ParentOf(nt_folder);
    return BAS_OK;
  }

  bool IsTemporary(KivBasStringView nt_folder) const { return IsAtOrBelow(nt_folder, temp_.View()); }

 private:
  KivBasUnicodeString temp_, data_, base_;
};

// A file where a folder of the path should be leaves nothing below it, as the system says of such a path.
KivBasResult NothingBelowAFile(bool make, KivBasResult opened) {
  return !make && opened == KivBasResultFromNtStatus(STATUS_NOT_A_DIRECTORY) ? BAS_E_PATH_NOT_FOUND : opened;
}

KivBasResult OpenRoot(KivBasStringView nt_folder, bool make, KivBasHandle& folder) {
  UNICODE_STRING name;
  KIV_TRY(BasCountedStringOf(nt_folder, name));
  const KivBasOpenRequest request{.access = kFolderAccess, .options = kFolderOptions};
  KivBasResult opened = NtResult(KivBasOpenNtFile(nullptr, name, request, folder));
  if (make && (opened == BAS_E_FILE_NOT_FOUND || opened == BAS_E_PATH_NOT_FOUND)) {
    KIV_TRY(KivBasEnsureDirectory(nt_folder));
    opened = NtResult(KivBasOpenNtFile(nullptr, name, request, folder));
  }
  return NothingBelowAFile(make, opened);
}

bool IsOneName(KivBasStringView name) {
  return !name.IsEmpty() && name != L"." && name != L".." && name.FindFirstOf(L"\\/") == kKivBasNotFound;
}

// Wine shows a link only to a query by name, and answers it only for an object path: `path` leads to the entry.
KivBasResult LocateBelow(HANDLE folder, KivBasStringView path, KivBasStringView name, KivBasEntryLocation& location) {
  if (!IsOneName(name)) return BAS_E_INVALIDARG;
  UNICODE_STRING whole;
  KIV_TRY(BasCountedStringOf(path, whole));
  location = {.parent = folder, .listed_as_link = KivBasIsListedAsLink(nullptr, whole)};
  return BasCountedStringOf(name, location.name);
}

KivBasResult RefuseLink(HANDLE opened) {
  bool is_link = false;
  KIV_TRY(NtResult(KivBasQueryIsLink(opened, is_link)));
  return is_link ? BAS_E_NOT_SUPPORTED : BAS_OK;
}

// An open that the system answered by following a link is refused as that link, and so is one that found a file where
// a link to a folder was listed, or the other way round.
bool FollowedTheLink(const KivBasEntryLocation& location, NTSTATUS status) {
  return status == STATUS_NOT_SUPPORTED ||
         (location.listed_as_link && (status == STATUS_FILE_IS_A_DIRECTORY || status == STATUS_NOT_A_DIRECTORY));
}

KivBasResult OpenLocated(const KivBasEntryLocation& location, const KivBasOpenRequest& request, KivBasHandle& entry) {
  KivBasHandle opened;
  const NTSTATUS status = KivBasOpenWithoutFollowing(location, request, opened);
  KIV_TRY(FollowedTheLink(location, status) ? BAS_E_NOT_SUPPORTED : NtResult(status));
  KIV_TRY(RefuseLink(opened.Get()));
  entry = std::move(opened);
  return BAS_OK;
}

// Opens, or where `make` says makes, one level below `folder`, which it then replaces. `path` ends with the component.
KivBasResult EnterFolder(KivBasStringView path, KivBasStringView component, bool make, KivBasHandle& folder) {
  KivBasEntryLocation location;
  KIV_TRY(LocateBelow(folder.Get(), path, component, location));
  const ULONG disposition = make ? FILE_OPEN_IF : FILE_OPEN;
  KivBasHandle inner;
  KIV_TRY(NothingBelowAFile(
      make,
      OpenLocated(location, {.access = kFolderAccess, .disposition = disposition, .options = kFolderOptions}, inner)));
  folder = std::move(inner);
  return BAS_OK;
}

}  // namespace

KivBasResult KivBasCheckedFolder::Open(KivBasStringView folder, KivBasStringView base) {
  return OpenWith(folder, base, Missing::kMake);
}

KivBasResult KivBasCheckedFolder::OpenExisting(KivBasStringView folder, KivBasStringView base) {
  return OpenWith(folder, base, Missing::kFail);
}

KivBasResult KivBasCheckedFolder::OpenWith(KivBasStringView folder, KivBasStringView base, Missing missing) {
  folder_.Reset();
  temporary_ = false;
  if (folder.IsEmpty()) return BAS_E_INVALIDARG;
  KivBasUnicodeString nt_path;
  KIV_TRY(BasDosPathToNtPath(folder, nt_path));
  const KivBasStringView nt_folder = WithoutTrailingBackslash(nt_path.View());
  KIV_TRY(nt_path_.Assign(nt_folder));
  KIV_TRY(given_.Assign(folder));

  Roots roots;
  KivBasStringView root;
  KIV_TRY(roots.Find(nt_folder, base, root));
  KivBasHandle opened;
  const bool make = missing == Missing::kMake;
  KIV_TRY(OpenRoot(root, make, opened));
  KivBasStringView rest = nt_folder.Mid(root.Length());
  for (KivBasStringView component; KivBasPathNextComponent(rest, component);)
    KIV_TRY(EnterFolder(nt_folder.Left(component.end() - nt_folder.Data()), component, make, opened));
  folder_ = std::move(opened);
  temporary_ = roots.IsTemporary(nt_folder);
  return BAS_OK;
}

KivBasResult KivBasCheckedFolder::OpenFolderOf(KivBasStringView path, KivBasString& name, KivBasStringView base) {
  folder_.Reset();
  if (path.IsEmpty()) return BAS_E_INVALIDARG;
  KivBasUnicodeString nt_path;
  KIV_TRY(BasDosPathToNtPath(path, nt_path));
  const KivBasStringView target = nt_path.View();
  const size_t name_start = target.FindLastChar(L'\\') + 1;
  if (name_start == 0 || name_start == target.Length()) return BAS_E_INVALIDARG;
  KIV_TRY(name.Assign(target.Mid(name_start)));
  return Open(ParentOf(target), base);
}

KivBasResult KivBasCheckedFolder::PathOf(KivBasStringView name, KivBasString& path) const {
  return KivBasPathCombine(given_, name, path);
}

KivBasResult KivBasCheckedFolder::Locate(KivBasStringView name, KivBasEntryLocation& location) const {
  if (!IsOpen()) return BAS_E_NOT_INITIALIZED;
  KivBasString path;
  KIV_TRY(nt_path_.EndsWith(L"\\") ? path.Concat(nt_path_, name) : path.Concat(nt_path_, L'\\', name));
  return LocateBelow(folder_.Get(), path, name, location);
}

KivBasResult KivBasCheckedFolder::OpenEntry(KivBasStringView name, const KivBasOpenRequest& request,
                                            KivBasHandle& entry) const {
  KivBasEntryLocation location;
  KIV_TRY(Locate(name, location));
  return OpenLocated(location, request, entry);
}

KivBasResult KivBasCheckedFolder::QueryEntry(KivBasStringView name, KivBasFileBasicInfo& info) const {
  KivBasHandle entry;
  KIV_TRY(
      OpenEntry(name, {.access = FILE_READ_ATTRIBUTES | SYNCHRONIZE, .options = FILE_SYNCHRONOUS_IO_NONALERT}, entry));
  FILE_BASIC_INFORMATION basic{};
  KIV_TRY(NtResult(BasQueryFileInformation(entry.Get(), FileBasicInformation, basic)));
  info = KivBasFileBasicInfo::FromNative(basic.FileAttributes);
  return BAS_OK;
}

KivBasResult KivBasCheckedFolder::Rename(KivBasStringView from, KivBasStringView to, KivBasIfExists if_exists) const {
  return MoveInto(from, *this, to, if_exists);
}

KivBasResult KivBasCheckedFolder::MoveInto(KivBasStringView from, const KivBasCheckedFolder& into, KivBasStringView to,
                                           KivBasIfExists if_exists) const {
  if (!IsOneName(to)) return BAS_E_INVALIDARG;
  if (!into.IsOpen()) return BAS_E_NOT_INITIALIZED;
  KivBasEntryLocation location;
  KIV_TRY(Locate(from, location));
  KivBasHandle entry;
  KIV_TRY(NtResult(KivBasOpenWithoutFollowing(
      location, {.access = DELETE | SYNCHRONIZE, .options = FILE_OPEN_FOR_BACKUP_INTENT | FILE_SYNCHRONOUS_IO_NONALERT},
      entry)));
  return KivBasRenameOpenFile(entry.Get(), into.folder_.Get(), to, if_exists);
}
