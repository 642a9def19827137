#include "log/files/links.h"

#include <initializer_list>

#include "base/native/counted_string.h"
#include "base/text/text_compare.h"
#include "log/deliverable.h"
#include "system/files/attributes.h"
#include "system/folders/known_folders.h"

namespace {

constexpr KivBasOpenRequest kFolderRequest{.access = FILE_TRAVERSE, .options = FILE_DIRECTORY_FILE};

bool RefusesLinks() { return LogGetDeliverable().links == KivLogLinks::kRefuse; }

// The index of the first component that must not be a link: the one after the first of the known folders that the
// path lies below, or else the first of the last `last_components`, which never include the root.
size_t FirstSuspect(KivBasStringView path, std::initializer_list<KivBasFolderId> roots, size_t last_components = 1) {
  for (const KivBasFolderId root : roots) {
    KivBasStringView known;
    if (Failed(KivBasKnownFolders::Lookup(root, known))) continue;
    known = known.TrimmedRight(L"\\");
    const bool is_below = KivBasStartsWithNoCase(path, known) && path.Mid(known.Length()).StartsWith(L"\\");
    if (is_below) return known.Length() + 1;
  }
  KivBasStringView rest = path;
  for (size_t i = 0; i < last_components; ++i) {
    const size_t separator = rest.FindLastSeparator();
    if (separator == kKivBasNotFound) return 0;
    if (rest.Left(separator).FindLastSeparator() == kKivBasNotFound) return separator + 1;
    rest = rest.Left(separator);
  }
  return rest.Length() + 1;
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

// Looks at the components from the first suspect on by their names. Some systems see a link only so.
KivBasResult RefuseLinksByName(KivBasStringView path, size_t first_suspect) {
  for (size_t end = first_suspect; end < path.Length(); ++end) {
    end += FirstComponent(path.Mid(end)).Length();
    KivBasFileBasicInfo info;
    if (Succeeded(KivBasGetFileAttributes(path.Left(end), info)) && info.IsReparsePoint()) return LOG_E_LINK_REFUSED;
  }
  return BAS_OK;
}

// Opens the path's components from the first suspect on one below the other, so that none can be swapped for a link
// in between.
KivBasResult OpenDescending(KivBasStringView path, size_t first_suspect, const KivBasOpenRequest& request,
                            KivBasHandle& file) {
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

constexpr std::initializer_list<KivBasFolderId> kUserFolders = {KivBasFolderId::kLocalAppData};

}  // namespace

KivBasResult LogRefuseLinks(KivBasStringView path) {
  return RefusesLinks() ? RefuseLinksByName(path, FirstSuspect(path, kUserFolders)) : BAS_OK;
}

KivBasResult LogOpenUnlessLinked(KivBasStringView path, const KivBasOpenRequest& request, KivBasHandle& file) {
  if (!RefusesLinks()) return KivBasOpenFile(path, request, file);
  KIV_TRY(LogRefuseLinks(path));
  return OpenDescending(path, FirstSuspect(path, kUserFolders), request, file);
}

KivBasResult LogOpenRefusingLinks(KivBasStringView path, const KivBasOpenRequest& request, KivBasHandle& file) {
  const std::initializer_list<KivBasFolderId> shared_or_own = {KivBasFolderId::kCommonAppData,
                                                               KivBasFolderId::kLocalAppData};
  const size_t first_suspect = FirstSuspect(path, shared_or_own, 2);
  KIV_TRY(RefuseLinksByName(path, first_suspect));
  return OpenDescending(path, first_suspect, request, file);
}
