#include "system/files/write_without_links.h"

#include "base/paths/path_parts.h"
#include "base/text/text_compare.h"
#include "system/files/directories.h"
#include "system/files/links.h"
#include "system/files/nt_path.h"
#include "system/files/open_file.h"
#include "system/files/temp_names.h"
#include "system/folders/known_folders.h"

namespace {

constexpr ACCESS_MASK kFolderAccess = FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr ULONG kFolderOptions = FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT;

bool IsAtOrBelow(KivBasStringView path, KivBasStringView folder) {
  folder = folder.TrimmedRight(L"\\");
  if (folder.IsEmpty() || !KivBasStartsWithNoCase(path, folder)) return false;
  return path.Length() == folder.Length() || path[folder.Length()] == L'\\';
}

// The longer of the setup's two roots that holds the folder; an empty view when neither does.
KivBasResult FindOwnRoot(KivBasStringView nt_path, KivBasUnicodeString& temp, KivBasUnicodeString& data,
                         KivBasStringView& root) {
  KivBasString folder;
  if (Succeeded(KivBasGetTempDirectoryToBuffer(folder))) KIV_TRY(BasDosPathToNtPath(folder, temp));
  if (Succeeded(KivBasGetKnownFolder(KivBasFolderId::kCommonAppData, folder)))
    KIV_TRY(BasDosPathToNtPath(folder, data));
  for (const KivBasStringView candidate : {temp.View(), data.View()}) {
    if (IsAtOrBelow(nt_path, candidate) && candidate.Length() > root.Length()) root = candidate.TrimmedRight(L"\\");
  }
  return BAS_OK;
}

// The folder that holds an entry. A drive's root keeps its backslash, and is its own parent.
KivBasStringView ParentOf(KivBasStringView nt_path) {
  const size_t separator = nt_path.FindLastChar(L'\\');
  if (separator == kKivBasNotFound || nt_path.EndsWith(L":\\")) return nt_path;
  const KivBasStringView parent = nt_path.Left(separator);
  return parent.EndsWith(L":") ? nt_path.Left(separator + 1) : parent;
}

// Wine shows a link only to this question, and answers it only for an object path: `entry` is the path up to the entry.
KivBasResult RefuseLinkByName(KivBasStringView entry) {
  UNICODE_STRING name;
  KIV_TRY(BasCountedStringOf(entry, name));
  return KivBasIsListedAsLink(nullptr, name) ? BAS_E_NOT_SUPPORTED : BAS_OK;
}

KivBasResult RefuseLink(HANDLE opened) {
  bool is_link = false;
  KIV_TRY(NtResult(KivBasQueryIsLink(opened, is_link)));
  return is_link ? BAS_E_NOT_SUPPORTED : BAS_OK;
}

KivBasResult OpenTrusted(KivBasStringView nt_folder, KivBasHandle& folder) {
  UNICODE_STRING name;
  KIV_TRY(BasCountedStringOf(nt_folder, name));
  const KivBasOpenRequest request{.access = kFolderAccess, .options = kFolderOptions};
  KivBasResult opened = NtResult(KivBasOpenNtFile(nullptr, name, request, folder));
  if (opened == BAS_E_FILE_NOT_FOUND || opened == BAS_E_PATH_NOT_FOUND) {
    KIV_TRY(KivBasEnsureDirectory(nt_folder));
    opened = NtResult(KivBasOpenNtFile(nullptr, name, request, folder));
  }
  return opened;
}

// Opens or makes one level below `folder`, which it then replaces. `path` ends with the component.
KivBasResult EnterOwnFolder(KivBasStringView path, KivBasStringView component, KivBasHandle& folder) {
  if (component == L"." || component == L"..") return BAS_E_INVALIDARG;
  UNICODE_STRING name;
  KIV_TRY(BasCountedStringOf(component, name));
  KIV_TRY(RefuseLinkByName(path));
  KivBasHandle inner;
  KIV_TRY(NtResult(KivBasOpenWithoutFollowing(
      {.parent = folder.Get(), .name = name},
      {.access = kFolderAccess, .disposition = FILE_OPEN_IF, .options = kFolderOptions}, inner)));
  KIV_TRY(RefuseLink(inner.Get()));
  folder = std::move(inner);
  return BAS_OK;
}

// Opens the folder, making what is missing. Where nothing names it as the setup's own, only the folder itself is: the
// one above, such as an install folder, may be a link.
KivBasResult OpenOwnFolder(KivBasStringView nt_folder, KivBasHandle& folder) {
  KivBasUnicodeString temp, data;
  KivBasStringView trusted;
  KIV_TRY(FindOwnRoot(nt_folder, temp, data, trusted));
  if (trusted.IsEmpty()) trusted = ParentOf(nt_folder);

  KIV_TRY(OpenTrusted(trusted, folder));
  KivBasStringView rest = nt_folder.Mid(trusted.Length());
  for (KivBasStringView component; KivBasPathNextComponent(rest, component);)
    KIV_TRY(EnterOwnFolder(nt_folder.Left(component.end() - nt_folder.Data()), component, folder));
  return BAS_OK;
}

KivBasResult RefuseShared(HANDLE opened, FILE_STANDARD_INFORMATION& standard) {
  bool shared = false;
  KIV_TRY(NtResult(KivBasQueryIsShared(opened, shared, standard)));
  return shared ? BAS_E_NOT_SUPPORTED : BAS_OK;
}

// A read-only file cannot be opened for writing, and the copy of a read-only file is read-only itself, so the backup of
// a package's read-only file could not be replaced. Its attribute is cleared through a handle that may change
// attributes alone, once that handle shows the file to be no link with no other name: by its path the attribute of
// whatever file the name leads to would change, one that another user shares too. Unless the copy succeeds, the
// attribute comes back through the same handle, while the file is there.
class ReadOnlyCleared {
 public:
  ReadOnlyCleared() = default;
  ReadOnlyCleared(const ReadOnlyCleared&) = delete;
  ReadOnlyCleared& operator=(const ReadOnlyCleared&) = delete;
  ~ReadOnlyCleared() { Restore(); }

  // A file that is not read-only, or whose attributes may not be changed, is left as it is.
  KivBasResult Clear(const KivBasEntryLocation& location) {
    KivBasOpenRequest request{.access = FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
                              .options = FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT};
    KivBasHandle file;
    NTSTATUS status = KivBasOpenWithoutFollowing(location, request, file);
    if (status == STATUS_ACCESS_DENIED) {
      // A shared file is refused as such even where its own rights would deny it.
      request.access &= ~FILE_WRITE_ATTRIBUTES;
      status = KivBasOpenWithoutFollowing(location, request, file);
    }
    KIV_TRY(NtResult(status));
    FILE_STANDARD_INFORMATION standard{};
    KIV_TRY(RefuseShared(file.Get(), standard));
    FILE_BASIC_INFORMATION basic{};
    KIV_TRY(NtResult(BasQueryFileInformation(file.Get(), FileBasicInformation, basic)));
    if ((basic.FileAttributes & FILE_ATTRIBUTE_READONLY) == 0 || (request.access & FILE_WRITE_ATTRIBUTES) == 0)
      return BAS_OK;
    KIV_TRY(SetAttributes(file.Get(), basic.FileAttributes & ~ULONG{FILE_ATTRIBUTE_READONLY}));
    file_ = std::move(file);
    attributes_ = basic.FileAttributes;
    return BAS_OK;
  }

  bool IsCleared() const { return file_.IsValid(); }

  // The copy has the source's attributes.
  void Dismiss() { file_.Reset(); }

 private:
  // A file that a failed copy deleted stays deleted.
  void Restore() const {
    FILE_STANDARD_INFORMATION standard{};
    if (!IsCleared() || Failed(NtResult(BasQueryFileInformation(file_.Get(), FileStandardInformation, standard))) ||
        standard.DeletePending)
      return;
    (void)SetAttributes(file_.Get(), attributes_);
  }

  // No attributes at all would leave them unchanged.
  static KivBasResult SetAttributes(HANDLE file, ULONG attributes) {
    attributes &= ~ULONG{FILE_ATTRIBUTE_NORMAL};
    const FILE_BASIC_INFORMATION basic{.FileAttributes = attributes == 0 ? ULONG{FILE_ATTRIBUTE_NORMAL} : attributes};
    return NtResult(BasSetFileInformation(file, FileBasicInformation, basic));
  }

  KivBasHandle file_;
  ULONG attributes_ = 0;
};

NTSTATUS OpenForData(const KivBasEntryLocation& location, KivBasOpenRequest request, KivBasHandle& opened) {
  const NTSTATUS status = KivBasOpenWithoutFollowing(location, request, opened);
  if (status != STATUS_ACCESS_DENIED) return status;
  // DELETE only lets a failed copy remove what it began.
  request.access &= ~DELETE;
  return KivBasOpenWithoutFollowing(location, request, opened);
}

// Without `read_only` a read-only file is not written.
KivBasResult OpenOwnFile(HANDLE folder, KivBasStringView path, KivBasStringView file_name, KivBasIfExists if_exists,
                         KivBasFileAccess access, KivBasFileShare share, ReadOnlyCleared* read_only,
                         KivBasHandle& file) {
  KivBasEntryLocation location{.parent = folder};
  KIV_TRY(BasCountedStringOf(file_name, location.name));
  KIV_TRY(RefuseLinkByName(path));
  const ACCESS_MASK reading = HasFlag(access, KivBasFileAccess::kRead) ? GENERIC_READ : 0;
  const KivBasOpenRequest request{
      .access = reading | GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
      .share = static_cast<ULONG>(share) & FILE_SHARE_ALL,
      // An existing file is emptied only once it is known to be no link.
      .disposition = if_exists == KivBasIfExists::kFail ? ULONG{FILE_CREATE} : ULONG{FILE_OPEN_IF},
      .options = FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT,
      .attributes = FILE_ATTRIBUTE_NORMAL};
  KivBasHandle opened;
  NTSTATUS status = OpenForData(location, request, opened);
  if (status == STATUS_ACCESS_DENIED && read_only != nullptr && if_exists == KivBasIfExists::kReplace) {
    const KivBasResult cleared = read_only->Clear(location);
    if (cleared == BAS_E_NOT_SUPPORTED) return cleared;
    if (Succeeded(cleared) && read_only->IsCleared()) status = OpenForData(location, request, opened);
  }
  KIV_TRY(NtResult(status));
  FILE_STANDARD_INFORMATION standard{};
  KIV_TRY(RefuseShared(opened.Get(), standard));
  if (standard.EndOfFile != 0)
    KIV_TRY(NtResult(BasSetFileInformation(opened.Get(), FileEndOfFileInformation, FILE_END_OF_FILE_INFORMATION{0})));
  file = std::move(opened);
  return BAS_OK;
}

// The file in `path`, and its folders, opened as KivBasOpenForWriting says.
KivBasResult OpenForWriting(KivBasStringView path, KivBasIfExists if_exists, KivBasFileAccess access,
                            KivBasFileShare share, ReadOnlyCleared* read_only, KivBasHandle& file) {
  if (path.IsEmpty()) return BAS_E_INVALIDARG;
  KivBasUnicodeString nt_path;
  KIV_TRY(BasDosPathToNtPath(path, nt_path));
  const KivBasStringView target = nt_path.View();
  const size_t name_start = target.FindLastChar(L'\\') + 1;
  if (name_start == 0 || name_start == target.Length()) return BAS_E_INVALIDARG;

  KivBasHandle folder;
  KIV_TRY(OpenOwnFolder(ParentOf(target), folder));
  return OpenOwnFile(folder.Get(), target, target.Mid(name_start), if_exists, access, share, read_only, file);
}

}  // namespace

KivBasResult KivBasOpenForWriting(KivBasStringView path, KivBasIfExists if_exists, KivBasFileAccess access,
                                  KivBasFileShare share, KivBasHandle& file) {
  return OpenForWriting(path, if_exists, access, share, nullptr, file);
}

KivBasResult KivBasEnsureDirectoryWithoutLinks(KivBasStringView path) {
  if (path.IsEmpty()) return BAS_E_INVALIDARG;
  KivBasUnicodeString nt_path;
  KIV_TRY(BasDosPathToNtPath(path, nt_path));
  const KivBasStringView nt_folder = nt_path.View();
  KivBasHandle folder;
  return OpenOwnFolder(nt_folder.EndsWith(L":\\") ? nt_folder : nt_folder.TrimmedRight(L"\\"), folder);
}

KivBasResult KivBasCreateForWritingWithoutLinks(KivBasStringView path, KivBasFileShare share,
                                                KivBasFileStream& stream) {
  KivBasHandle file;
  KIV_TRY(KivBasOpenForWriting(path, KivBasIfExists::kReplace, KivBasFileAccess::kWrite, share, file));
  stream.Adopt(std::move(file), KivBasFileAccess::kWrite);
  return BAS_OK;
}

KivBasResult KivBasCopyFileWithoutLinks(KivBasStringView source, KivBasStringView target, KivBasIfExists if_exists) {
  if (source.IsEmpty()) return BAS_E_INVALIDARG;
  KivBasHandle from;
  KIV_TRY(KivBasOpenFile(source, FILE_GENERIC_READ, FILE_SHARE_READ,
                         FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_SEQUENTIAL_ONLY, from));
  FILE_STANDARD_INFORMATION standard{};
  KIV_TRY(NtResult(BasQueryFileInformation(from.Get(), FileStandardInformation, standard)));
  ReadOnlyCleared read_only;
  KivBasHandle to;
  KIV_TRY(OpenForWriting(target, if_exists, KivBasFileAccess::kWrite, KivBasFileShare::kNone, &read_only, to));
  KIV_TRY(KivBasCopyOpenFile(from.Get(), to.Get(), standard.EndOfFile));
  read_only.Dismiss();
  return BAS_OK;
}
