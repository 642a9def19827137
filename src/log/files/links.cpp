#include "log/files/links.h"

#include <initializer_list>
#include <optional>

#include "base/native/counted_string.h"
#include "base/paths/path_parts.h"
#include "base/text/text_compare.h"
#include "log/deliverable.h"
#include "system/files/links.h"
#include "system/folders/known_folders.h"

namespace {

constexpr KivBasOpenRequest kFolderRequest{.access = FILE_TRAVERSE, .options = FILE_DIRECTORY_FILE};

bool RefusesLinks() { return LogGetDeliverable().links == KivLogLinks::kRefuse; }

// Where the part of the path begins that lies below the first of these known folders that holds it; none when no
// folder holds it.
std::optional<size_t> BelowKnownFolder(KivBasStringView path, std::initializer_list<KivBasFolderId> folders) {
  for (const KivBasFolderId id : folders) {
    KivBasStringView known;
    if (Failed(KivBasKnownFolders::Lookup(id, known))) continue;
    known = known.TrimmedRight(L"\\");
    if (KivBasStartsWithNoCase(path, known) && path.Mid(known.Length()).StartsWith(L"\\")) return known.Length() + 1;
  }
  return std::nullopt;
}

// Where the last `count` components of the path begin. What comes before its first backslash, such as the drive, is
// never one of them.
size_t StartOfLastComponents(KivBasStringView path, size_t count) {
  const size_t first_separator = path.FindChar(L'\\');
  if (first_separator == kKivBasNotFound) return 0;
  size_t start = path.Length();
  for (; count > 0 && start > first_separator + 1; --count) start = path.Left(start - 1).FindLastSeparator() + 1;
  return start;
}

KivBasStringView FirstComponent(KivBasStringView path) { return path.Left(path.FindChar(L'\\')); }

// Replaces the open folder by its entry of that name.
KivBasResult Descend(KivBasStringView name, const KivBasOpenRequest& request, KivBasHandle& handle) {
  KivBasHandle entry;
  KIV_TRY(LogOpenEntryRefusingLinks(handle.Get(), name, request, entry));
  handle = std::move(entry);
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

// All that lies below the user's local application data, or else the last component.
size_t FirstSuspectOfOwnLog(KivBasStringView path) {
  return BelowKnownFolder(path, {KivBasFolderId::kLocalAppData}).value_or(StartOfLastComponents(path, 1));
}

KivBasResult RefuseLinksFrom(KivBasStringView path, size_t first_suspect) {
  return KivBasHasLinkOnTheWay(path, first_suspect) ? LOG_E_LINK_REFUSED : BAS_OK;
}

}  // namespace

KivBasResult LogOpenEntryRefusingLinks(HANDLE folder, KivBasStringView name, KivBasOpenRequest request,
                                       KivBasHandle& entry, bool listed_as_link) {
  UNICODE_STRING counted_name;
  KIV_TRY(BasCountedStringOf(name, counted_name));
  request.access |= FILE_READ_ATTRIBUTES;
  KivBasHandle opened;
  const NTSTATUS status = KivBasOpenWithoutFollowing(
      {.parent = folder, .name = counted_name, .listed_as_link = listed_as_link}, request, opened);
  KIV_TRY(status == STATUS_NOT_SUPPORTED ? LOG_E_LINK_REFUSED : NtResult(status));

  bool shared = false;
  FILE_STANDARD_INFORMATION standard;
  KIV_TRY(NtResult(KivBasQueryIsShared(opened.Get(), shared, standard)));
  if (shared) return LOG_E_LINK_REFUSED;
  entry = std::move(opened);
  return BAS_OK;
}

KivBasResult LogRefuseLinks(KivBasStringView path) {
  return RefusesLinks() ? RefuseLinksFrom(path, FirstSuspectOfOwnLog(path)) : BAS_OK;
}

KivBasResult LogOpenUnlessLinked(KivBasStringView path, const KivBasOpenRequest& request, KivBasHandle& file) {
  if (!RefusesLinks()) return KivBasOpenFile(path, request, file);
  const size_t first_suspect = FirstSuspectOfOwnLog(path);
  KIV_TRY(RefuseLinksFrom(path, first_suspect));
  return OpenDescending(path, first_suspect, request, file);
}

KivBasResult LogOpenRefusingLinks(KivBasStringView path, const KivBasOpenRequest& request, KivBasHandle& file) {
  const size_t first_suspect = BelowKnownFolder(path, {KivBasFolderId::kCommonAppData, KivBasFolderId::kLocalAppData})
                                   .value_or(StartOfLastComponents(path, 2));
  KIV_TRY(RefuseLinksFrom(path, first_suspect));
  return OpenDescending(path, first_suspect, request, file);
}

KivBasResult LogOpenRefusingLinksFromRoot(KivBasStringView path, const KivBasOpenRequest& request, KivBasHandle& file) {
  size_t first = KivBasPathRootLength(path);
  if (path.Mid(first).StartsWith(L"\\")) ++first;
  if (first == 0 || path[first - 1] != L'\\') return BAS_E_INVALIDARG;
  KIV_TRY(RefuseLinksFrom(path, first));
  return OpenDescending(path, first, request, file);
}
