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

bool IsBelow(KivBasStringView path, KivBasStringView folder) {
  folder = folder.TrimmedRight(L"\\");
  return !folder.IsEmpty() && path.Length() > folder.Length() + 1 && path[folder.Length()] == L'\\' &&
         KivBasStartsWithNoCase(path, folder);
}

// The longer of the setup's two roots that holds the path; an empty view when neither does.
KivBasResult FindOwnRoot(KivBasStringView nt_path, KivBasUnicodeString& temp, KivBasUnicodeString& data,
                         KivBasStringView& root) {
  KivBasString folder;
  if (Succeeded(KivBasGetTempDirectoryToBuffer(folder))) KIV_TRY(BasDosPathToNtPath(folder, temp));
  if (Succeeded(KivBasGetKnownFolder(KivBasFolderId::kCommonAppData, folder)))
    KIV_TRY(BasDosPathToNtPath(folder, data));
  for (const KivBasStringView candidate : {temp.View(), data.View()}) {
    if (IsBelow(nt_path, candidate) && candidate.Length() > root.Length()) root = candidate.TrimmedRight(L"\\");
  }
  return BAS_OK;
}

// Where nothing names the path as the setup's own, only the file's folder is: the one above may be a link.
KivBasStringView FolderAboveOwnFolder(KivBasStringView nt_path) {
  const KivBasStringView folder = nt_path.Left(nt_path.FindLastChar(L'\\'));
  const size_t above = folder.FindLastChar(L'\\');
  if (above == kKivBasNotFound || folder.EndsWith(L":")) return folder;
  // A drive's root is opened with its backslash.
  return folder.Left(above).EndsWith(L":") ? folder.Left(above + 1) : folder.Left(above);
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

KivBasResult OpenOwnFile(HANDLE folder, KivBasStringView path, KivBasStringView file_name, KivBasIfExists if_exists,
                         KivBasFileShare share, KivBasHandle& file) {
  UNICODE_STRING name;
  KIV_TRY(BasCountedStringOf(file_name, name));
  KIV_TRY(RefuseLinkByName(path));
  KivBasOpenRequest request{
      .access = GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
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

KivBasResult KivBasOpenForWriting(KivBasStringView path, KivBasIfExists if_exists, KivBasFileShare share,
                                  KivBasHandle& file) {
  if (path.IsEmpty()) return BAS_E_INVALIDARG;
  KivBasUnicodeString nt_path;
  KIV_TRY(BasDosPathToNtPath(path, nt_path));
  const KivBasStringView target = nt_path.View();
  const size_t name_start = target.FindLastChar(L'\\') + 1;
  if (name_start == 0 || name_start == target.Length()) return BAS_E_INVALIDARG;

  KivBasUnicodeString temp, data;
  KivBasStringView trusted;
  KIV_TRY(FindOwnRoot(target, temp, data, trusted));
  if (trusted.IsEmpty()) trusted = FolderAboveOwnFolder(target);

  KivBasHandle folder;
  KIV_TRY(OpenTrusted(trusted, folder));
  KivBasStringView rest = target.Mid(trusted.Length(), name_start - trusted.Length()).TrimmedLeft(L"\\");
  for (KivBasStringView component; KivBasPathNextComponent(rest, component);)
    KIV_TRY(EnterOwnFolder(target.Left(component.end() - target.Data()), component, folder));
  return OpenOwnFile(folder.Get(), target, target.Mid(name_start), if_exists, share, file);
}

KivBasResult KivBasCreateForWritingWithoutLinks(KivBasStringView path, KivBasFileShare share,
                                                KivBasFileStream& stream) {
  KivBasHandle file;
  KIV_TRY(KivBasOpenForWriting(path, KivBasIfExists::kReplace, share, file));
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
  KIV_TRY(KivBasOpenForWriting(target, if_exists, KivBasFileShare::kNone, to));
  return KivBasCopyOpenFile(from.Get(), to.Get(), standard.EndOfFile);
}
