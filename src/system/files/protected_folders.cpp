#include "system/files/protected_folders.h"

#include <algorithm>
#include <array>

#include "base/guid.h"
#include "base/native/ntdll_security.h"
#include "base/paths/path_parts.h"
#include "base/text/text_compare.h"
#include "system/files/copy_move.h"
#include "system/files/directory_enumerator.h"
#include "system/files/links.h"
#include "system/files/nt_path.h"
#include "system/files/open_file.h"
#include "system/files/trusted_to_change.h"
#include "system/folders/known_folders.h"
#include "system/security/owner.h"
#include "system/security/security_descriptor.h"

namespace {

constexpr std::array<KivBasStringView, 2> kRootNames = {L"\\Kiv", L"\\Common Files"};
constexpr ULONG kFolderOptions = FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT;
constexpr ACCESS_MASK kJudge = FILE_TRAVERSE | READ_CONTROL | SYNCHRONIZE;
// A folder that is made or kept is also listed, for what was moved aside in it.
constexpr ACCESS_MASK kKeep = kJudge | FILE_LIST_DIRECTORY;
// Another user who makes the folder again the moment it was moved aside gets a refusal, not a loop.
constexpr int kMostAttempts = 2;
// What was moved aside stays for an administrator, so a name that is made again on every run fills the folder above
// only so far.
constexpr size_t kMostMovedAside = 8;
constexpr KivBasStringView kMovedAside = L".moved-";

// The path of a level as the user knows it, for a refusal.
KivBasResult NameLevel(KivBasStringView full, KivBasProtectionRefusal& refusal) {
  return refusal.path.Assign(full.StartsWith(L"\\??\\") ? full.Mid(4) : full);
}

// The object path of the file, and how long the part that names its shared data folder is; 0 when the file does not
// lie in one, or when the path names nothing that could be opened.
KivBasResult LocateBelowRoot(KivBasStringView path, KivBasUnicodeString& nt_path, size_t& root_length) {
  root_length = 0;
  if (path.IsEmpty() || Failed(BasDosPathToNtPath(path, nt_path))) return BAS_OK;
  KivBasString data;
  KivBasUnicodeString nt_data;
  if (Failed(KivBasGetKnownFolder(KivBasFolderId::kCommonAppData, data))) return BAS_OK;
  KIV_TRY(BasDosPathToNtPath(data, nt_data));
  root_length = KivBasProtectedRootLength(nt_path.View(), nt_data.View());
  return BAS_OK;
}

// Opens the entry below the open folder, or the object path without one, and never what a link there points to: a
// link is opened as itself, and one that the system followed all the same gives STATUS_NOT_SUPPORTED.
NTSTATUS OpenEntry(HANDLE parent, KivBasStringView name, KivBasStringView full, const KivBasOpenRequest& request,
                   KivBasHandle& opened) {
  UNICODE_STRING counted;
  if (Failed(BasCountedStringOf(full, counted))) return STATUS_INVALID_PARAMETER;
  // Asked by its whole name, a link shows itself even where every open follows it.
  KivBasEntryLocation location{.parent = parent, .listed_as_link = KivBasIsListedAsLink(nullptr, counted)};
  if (Failed(BasCountedStringOf(parent ? name : full, location.name))) return STATUS_INVALID_PARAMETER;
  return KivBasOpenWithoutFollowing(location, request, opened);
}

// The same for a level of the walk, which is never a link. A reparse point that stands for no other name, as a
// deduplicated or cloud folder keeps, is an ordinary folder.
NTSTATUS OpenLevel(HANDLE parent, KivBasStringView name, KivBasStringView full, const KivBasOpenRequest& request,
                   KivBasHandle& opened) {
  const NTSTATUS status = OpenEntry(parent, name, full, request, opened);
  if (!NtSuccess(status)) return status;
  bool is_link = false;
  const NTSTATUS queried = KivBasQueryIsLink(opened.Get(), is_link);
  if (!NtSuccess(queried)) return queried;
  return is_link ? STATUS_NOT_SUPPORTED : STATUS_SUCCESS;
}

// Calls `visit` with each level from the shared data folder down to the end of the path, for it to open that level
// below the one before.
template <typename Visit>
KivBasResult WalkFromRoot(KivBasStringView nt_path, size_t root_length, Visit visit) {
  const size_t data_length = nt_path.Left(root_length).FindLastChar(L'\\');
  KivBasHandle parent;
  KIV_TRY(NtResult(OpenLevel(nullptr, {}, nt_path.Left(data_length),
                             {.access = FILE_TRAVERSE | FILE_LIST_DIRECTORY | SYNCHRONIZE, .options = kFolderOptions},
                             parent)));
  KivBasStringView rest = nt_path.Mid(data_length);
  for (KivBasStringView component; KivBasPathNextComponent(rest, component);) {
    if (component == L"." || component == L"..") return BAS_E_INVALIDARG;
    const KivBasStringView full = nt_path.Left(component.end() - nt_path.Data());
    KivBasHandle level;
    KIV_TRY(visit(parent.Get(), component, full, rest.IsEmpty(), level));
    parent = std::move(level);
  }
  return BAS_OK;
}

// Walks to the file, judging each level from the shared data folder down, and keeps the last one open with `request`.
KivBasResult OpenJudged(KivBasStringView path, const KivBasOpenRequest& request, KivBasHandle& file,
                        KivBasProtectionRefusal& refusal) {
  KivBasUnicodeString nt_path;
  size_t root_length = 0;
  KIV_TRY(LocateBelowRoot(path, nt_path, root_length));
  if (root_length == 0) return KivBasOpenFile(path, request, file);
  KivBasTrustedSids trusted;
  KIV_TRY(KivBasTrustedToChange(trusted));
  return WalkFromRoot(nt_path.View(), root_length,
                      [&](HANDLE parent, KivBasStringView name, KivBasStringView full, bool last, KivBasHandle& level) {
                        KivBasOpenRequest walk{.access = kJudge, .options = kFolderOptions};
                        if (last) walk = request;
                        KIV_TRY(NtResult(OpenLevel(parent, name, full, walk, level)));
                        const KivBasResult judged = KivBasRequireProtected(level.Get(), trusted.View(), refusal.owner);
                        if (judged == BAS_E_NOT_OWNER) KIV_TRY(NameLevel(full, refusal));
                        KIV_TRY(judged);
                        if (last) file = std::move(level);
                        return BAS_OK;
                      });
}

// The protected descriptor, and whom a folder that is there may be left to.
struct Protection {
  KivBasResult Build() {
    KIV_TRY(KivBasTrustedToChange(trusted));
    KIV_TRY(security.Build());
    native = security.native();
    return BAS_OK;
  }

  KivBasProtectedFolderDescriptor security;
  const SECURITY_DESCRIPTOR* native = nullptr;
  KivBasTrustedSids trusted;
};

// Says what is in the way and whose it is, asked of the entry itself: where the system can only follow a link, its
// owner is not known.
KivBasResult Refuse(HANDLE parent, KivBasStringView name, KivBasStringView full, KivBasProtectionRefusal& refusal) {
  KIV_TRY(NameLevel(full, refusal));
  refusal.owner = {};
  KivBasHandle entry;
  if (NtSuccess(OpenEntry(parent, name, full, {.access = READ_CONTROL | SYNCHRONIZE}, entry)))
    (void)KivBasQueryOwner(entry.Get(), refusal.owner);
  return BAS_E_NOT_SUPPORTED;
}

// How many entries beside `name` were moved aside from it before.
KivBasResult CountMovedAside(HANDLE parent, KivBasStringView name, size_t& count) {
  count = 0;
  KivBasString pattern;
  KIV_TRY(pattern.Concat(name, kMovedAside, L'*'));
  KivBasHandle own;
  KIV_TRY(NtResult(
      ZwDuplicateObject(NtCurrentProcess(), parent, NtCurrentProcess(), own.Receive(), 0, 0, DUPLICATE_SAME_ACCESS)));
  KivBasDirectoryEnumerator listing;
  KIV_TRY(listing.Adopt(std::move(own), pattern, KivBasEntryFilter::kChildren));
  while (listing.HasCurrent()) {
    ++count;
    KIV_TRY(listing.MoveNext());
  }
  return BAS_OK;
}

// Renames the entry, which is neither opened for more than that nor looked into, to a fresh name beside it. A link is
// renamed itself. Where the system follows every link, a rename through what it opened would move what the link leads
// to instead: that link stays, and is refused.
KivBasResult MoveAside(HANDLE parent, KivBasStringView name, KivBasStringView full, KivBasProtectionRefusal& refusal) {
  size_t moved = 0;
  KIV_TRY(CountMovedAside(parent, name, moved));
  if (moved >= kMostMovedAside) return Refuse(parent, name, full, refusal);
  KivBasHandle entry;
  const NTSTATUS opened = OpenEntry(parent, name, full,
                                    {.access = DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                     .options = FILE_OPEN_FOR_BACKUP_INTENT | FILE_SYNCHRONOUS_IO_NONALERT},
                                    entry);
  if (opened == STATUS_OBJECT_NAME_NOT_FOUND) return BAS_OK;
  if (!NtSuccess(opened)) return Refuse(parent, name, full, refusal);
  KivBasGuid guid;
  KivBasString aside;
  KIV_TRY(KivBasGuid::Create(guid));
  KIV_TRY(aside.Concat(name, kMovedAside));
  KIV_TRY(guid.AppendToString(aside));
  if (Failed(KivBasRenameOpenFile(entry.Get(), parent, aside, KivBasIfExists::kFail))) {
    entry.Reset();
    return Refuse(parent, name, full, refusal);
  }
  return BAS_OK;
}

// Opens the level as it is where it is protected, or makes it, with the protected descriptor in the create itself.
// One that is there and not protected, not a folder, or a link, is moved aside first: a right to change it that its
// maker holds on an open handle would outlast any change to its owner or access list.
KivBasResult ProtectLevel(HANDLE parent, KivBasStringView name, KivBasStringView full, Protection& protection,
                          KivBasHandle& level, KivBasProtectionRefusal& refusal, bool& made) {
  made = false;
  for (int attempt = 0; attempt < kMostAttempts; ++attempt) {
    NTSTATUS status = OpenLevel(parent, name, full,
                                {.access = kKeep,
                                 .disposition = FILE_CREATE,
                                 .options = kFolderOptions,
                                 .security_descriptor = protection.native},
                                level);
    made = NtSuccess(status);
    if (made) return BAS_OK;
    if (status == STATUS_OBJECT_NAME_COLLISION) {
      status = OpenLevel(parent, name, full, {.access = kKeep, .options = kFolderOptions}, level);
      KivBasSid owner;
      if (NtSuccess(status) && Succeeded(KivBasRequireProtected(level.Get(), protection.trusted.View(), owner)))
        return BAS_OK;
      level.Reset();
      if (status == STATUS_OBJECT_NAME_NOT_FOUND) continue;
      // A folder that does not let the administrators read its security is no more protected than one that fails.
      if (NtSuccess(status) || status == STATUS_NOT_SUPPORTED || status == STATUS_ACCESS_DENIED ||
          status == STATUS_NOT_A_DIRECTORY) {
        KIV_TRY(MoveAside(parent, name, full, refusal));
        continue;
      }
    }
    if (status == STATUS_ACCESS_DENIED) return Refuse(parent, name, full, refusal);
    return NtResult(status);
  }
  // Made again the moment it went aside.
  return Refuse(parent, name, full, refusal);
}

}  // namespace

size_t KivBasProtectedRootLength(KivBasStringView nt_path, KivBasStringView common_data) {
  common_data = common_data.TrimmedRight(L"\\");
  if (common_data.IsEmpty() || !KivBasStartsWithNoCase(nt_path, common_data)) return 0;
  for (const KivBasStringView root : kRootNames) {
    const size_t length = common_data.Length() + root.Length();
    if (KivBasEqualsNoCase(nt_path.Mid(common_data.Length(), root.Length()), root) &&
        (nt_path.Length() == length || nt_path[length] == L'\\'))
      return length;
  }
  return 0;
}

bool KivBasLiesInProtectedFolder(KivBasStringView path) {
  KivBasUnicodeString nt_path;
  size_t root_length = 0;
  return Succeeded(LocateBelowRoot(path, nt_path, root_length)) && root_length != 0;
}

KivBasResult KivBasRequireProtectedFile(KivBasStringView path, KivBasProtectionRefusal& refusal) {
  KivBasUnicodeString nt_path;
  size_t root_length = 0;
  KIV_TRY(LocateBelowRoot(path, nt_path, root_length));
  if (root_length == 0) return BAS_OK;
  KivBasHandle file;
  return OpenJudged(path, {.access = kJudge, .options = FILE_SYNCHRONOUS_IO_NONALERT}, file, refusal);
}

KivBasResult KivBasOpenProtectedFile(KivBasStringView path, KivBasFileStream& file, KivBasProtectionRefusal& refusal) {
  KivBasHandle opened;
  KIV_TRY(OpenJudged(path,
                     {.access = FILE_READ_DATA | FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE,
                      .share = FILE_SHARE_READ,
                      .options = FILE_SYNCHRONOUS_IO_NONALERT | FILE_NON_DIRECTORY_FILE},
                     opened, refusal));
  file.Adopt(std::move(opened), KivBasFileAccess::kRead);
  return BAS_OK;
}

KivBasResult KivBasProtectDataFolders(KivBasStringView folder, KivBasProtectionRefusal& refusal, bool* made) {
  if (made) *made = false;
  KivBasUnicodeString nt_path;
  size_t root_length = 0;
  KIV_TRY(LocateBelowRoot(folder, nt_path, root_length));
  if (root_length == 0) return BAS_OK;
  Protection protection;
  KIV_TRY(protection.Build());
  return WalkFromRoot(nt_path.View(), root_length,
                      [&](HANDLE parent, KivBasStringView name, KivBasStringView full, bool last, KivBasHandle& level) {
                        bool made_level = false;
                        KIV_TRY(ProtectLevel(parent, name, full, protection, level, refusal, made_level));
                        if (made && last) *made = made_level;
                        return BAS_OK;
                      });
}
