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

KivBasResult OpenOwnFile(HANDLE folder, KivBasStringView path, KivBasStringView file_name, KivBasIfExists if_exists,
                         KivBasFileAccess access, KivBasFileShare share, KivBasHandle& file) {
  UNICODE_STRING name;
  KIV_TRY(BasCountedStringOf(file_name, name));
  KIV_TRY(RefuseLinkByName(path));
  const ACCESS_MASK reading = HasFlag(access, KivBasFileAccess::kRead) ? GENERIC_READ : 0;
  KivBasOpenRequest request{
      .access = reading | GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
      .share = static_cast<ULONG>(share) & FILE_SHARE_ALL,
      // An existing file is emptied only once it is known to be no link.
      .disposition = if_exists == KivBasIfExists::kFail ? ULONG{FILE_CREATE} : ULONG{FILE_OPEN_IF},
      .options = FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT,
      .attributes = FILE_ATTRIBUTE_NORMAL};
  KivBasHandle opened;
  NTSTATUS status = KivBasOpenWithoutFollowing({.parent = folder, .name = name}, request, opened);
  if (status == STATUS_ACCESS_DENIED) {
    // DELETE only lets a failed copy remove what it began.
    request.access &= ~DELETE;
    status = KivBasOpenWithoutFollowing({.parent = folder, .name = name}, request, opened);
  }
  KIV_TRY(NtResult(status));
  KIV_TRY(RefuseLink(opened.Get()));
  FILE_STANDARD_INFORMATION standard{};
  KIV_TRY(NtResult(BasQueryFileInformation(opened.Get(), FileStandardInformation, standard)));
  if (standard.NumberOfLinks > 1) return BAS_E_NOT_SUPPORTED;
  if (standard.EndOfFile != 0)
    KIV_TRY(NtResult(BasSetFileInformation(opened.Get(), FileEndOfFileInformation, FILE_END_OF_FILE_INFORMATION{0})));
  file = std::move(opened);
  return BAS_OK;
}

}  // namespace

KivBasResult KivBasOpenForWriting(KivBasStringView path, KivBasIfExists if_exists, KivBasFileAccess access,
                                  KivBasFileShare share, KivBasHandle& file) {
  if (path.IsEmpty()) return BAS_E_INVALIDARG;
  KivBasUnicodeString nt_path;
  KIV_TRY(BasDosPathToNtPath(path, nt_path));
  const KivBasStringView target = nt_path.View();
  const size_t name_start = target.FindLastChar(L'\\') + 1;
  if (name_start == 0 || name_start == target.Length()) return BAS_E_INVALIDARG;

  KivBasHandle folder;
  KIV_TRY(OpenOwnFolder(ParentOf(target), folder));
  return OpenOwnFile(folder.Get(), target, target.Mid(name_start), if_exists, access, share, file);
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
  KivBasHandle to;
  KIV_TRY(KivBasOpenForWriting(target, if_exists, KivBasFileAccess::kWrite, KivBasFileShare::kNone, to));
  return KivBasCopyOpenFile(from.Get(), to.Get(), standard.EndOfFile);
}
