#include "log/files/links.h"

#include "base/native/counted_string.h"
#include "base/text/text_compare.h"
#include "log/deliverable.h"
#include "system/files/attributes.h"
#include "system/folders/known_folders.h"

namespace {

constexpr KivBasOpenRequest kFolderRequest{.access = FILE_TRAVERSE, .options = FILE_DIRECTORY_FILE};

bool RefusesLinks() { return LogGetDeliverable().links == KivLogLinks::kRefuse; }

// The index of the first component that must not be a link.
size_t FirstSuspect(KivBasStringView path) {
  KivBasStringView known;
  if (Succeeded(KivBasKnownFolders::Lookup(KivBasFolderId::kLocalAppData, known))) {
    known = known.TrimmedRight(L"\\");
    const bool is_below = KivBasStartsWithNoCase(path, known) && path.Mid(known.Length()).StartsWith(L"\\");
    if (is_below) return known.Length() + 1;
  }
  const size_t separator = path.FindLastSeparator();
  return separator == kKivBasNotFound ? 0 : separator + 1;
}

KivBasStringView FirstComponent(KivBasStringView path) { return path.Left(path.FindChar(L'\\')); }

// Replaces the open folder by its entry of that name.
KivBasResult Descend(KivBasStringView name, KivBasOpenRequest request, KivBasHandle& handle) {
  UNICODE_STRING counted_name;
  KIV_TRY(BasCountedStringOf(name, counted_name));
  request.access |= FILE_READ_ATTRIBUTES;
  request.options |= FILE_OPEN_REPARSE_POINT;
  KivBasHandle entry;
  KIV_TRY(NtResult(KivBasOpenNtFile(handle.Get(), counted_name, request, entry)));

  FILE_BASIC_INFORMATION basic;
  KIV_TRY(NtResult(BasQueryFileInformation(entry.Get(), FileBasicInformation, basic)));
  FILE_STANDARD_INFORMATION standard;
  KIV_TRY(NtResult(BasQueryFileInformation(entry.Get(), FileStandardInformation, standard)));
  if (basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT || standard.NumberOfLinks > 1) return LOG_E_LINK_REFUSED;
  handle = std::move(entry);
  return BAS_OK;
}

}  // namespace

KivBasResult LogRefuseLinks(KivBasStringView path) {
  if (!RefusesLinks()) return BAS_OK;
  for (size_t end = FirstSuspect(path); end < path.Length(); ++end) {
    end += FirstComponent(path.Mid(end)).Length();
    KivBasFileBasicInfo info;
    if (Succeeded(KivBasGetFileAttributes(path.Left(end), info)) && info.IsReparsePoint()) return LOG_E_LINK_REFUSED;
  }
  return BAS_OK;
}

KivBasResult LogOpenUnlessLinked(KivBasStringView path, const KivBasOpenRequest& request, KivBasHandle& file) {
  if (!RefusesLinks()) return KivBasOpenFile(path, request, file);
  KIV_TRY(LogRefuseLinks(path));

  const size_t first_suspect = FirstSuspect(path);
  KivBasHandle handle;
  KIV_TRY(KivBasOpenFile(path.Left(first_suspect), kFolderRequest, handle));
  KivBasStringView rest = path.Mid(first_suspect);
  for (; rest.Contains(L'\\'); rest = rest.Mid(FirstComponent(rest).Length() + 1)) {
    KIV_TRY(Descend(FirstComponent(rest), kFolderRequest, handle));
  }
  KIV_TRY(Descend(rest, request, handle));
  file = std::move(handle);
  return BAS_OK;
}
