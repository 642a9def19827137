#include "system/files/protected_folders.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/guid.h"
#include "base/native/ntdll_security.h"
#include "base/paths/path_parts.h"
#include "base/text/text_compare.h"
#include "system/files/copy_move.h"
#include "system/files/links.h"
#include "system/files/nt_path.h"
#include "system/files/open_file.h"
#include "system/files/temp_names.h"
#include "system/folders/known_folders.h"
#include "system/security/owner.h"
#include "system/security/security_descriptor.h"

namespace {

constexpr std::array<KivBasStringView, 2> kRootNames = {L"\\Kiv", L"\\Common Files"};
constexpr ULONG kFolderOptions = FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT;
constexpr ACCESS_MASK kJudge = FILE_TRAVERSE | READ_CONTROL | SYNCHRONIZE;
// Another user who makes the folder again each time it is moved aside gets a refusal, not a loop.
constexpr int kMostAttempts = 4;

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

// Opens the entry below the open folder, or the object path without one, never what a link there points to. A
// reparse point that stands for no other name, as a deduplicated or cloud folder keeps, is an ordinary folder.
NTSTATUS OpenLevel(HANDLE parent, KivBasStringView name, KivBasStringView full, const KivBasOpenRequest& request,
                   KivBasHandle& opened) {
  UNICODE_STRING counted;
  if (Failed(BasCountedStringOf(full, counted))) return STATUS_INVALID_PARAMETER;
  // Asked by its whole name, a link shows itself even where every open follows it.
  KivBasEntryLocation location{.parent = parent, .listed_as_link = KivBasIsListedAsLink(nullptr, counted)};
  if (Failed(BasCountedStringOf(parent ? name : full, location.name))) return STATUS_INVALID_PARAMETER;
  const NTSTATUS status = KivBasOpenWithoutFollowing(location, request, opened);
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
                             {.access = FILE_TRAVERSE | SYNCHRONIZE, .options = kFolderOptions}, parent)));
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
KivBasResult OpenJudged(KivBasStringView path, KivBasTrustUser user, const KivBasOpenRequest& request,
                        KivBasHandle& file, KivBasProtectionRefusal& refusal) {
  KivBasUnicodeString nt_path;
  size_t root_length = 0;
  KIV_TRY(LocateBelowRoot(path, nt_path, root_length));
  if (root_length == 0) return KivBasOpenFile(path, request, file);
  KivBasTrustedSids trusted;
  KIV_TRY(KivBasTrustedSids::Of(user, trusted));
  return WalkFromRoot(nt_path.View(), root_length,
                      [&](HANDLE parent, KivBasStringView name, KivBasStringView full, bool last, KivBasHandle& level) {
                        KivBasOpenRequest walk{.access = kJudge, .options = kFolderOptions};
                        if (last) walk = request;
                        KIV_TRY(NtResult(OpenLevel(parent, name, full, walk, level)));
                        const KivBasResult judged = KivBasRequireProtected(level.Get(), trusted.View(), refusal.owner);
                        if (judged == BAS_E_NOT_OWNER) KIV_TRY(refusal.path.Assign(full));
                        KIV_TRY(judged);
                        if (last) file = std::move(level);
                        return BAS_OK;
                      });
}

// The protected descriptor, and whom a folder that is there may be left to.
struct Protection {
  KivBasResult Build() {
    KIV_TRY(KivBasTrustedSids::Of(KivBasTrustUser::kNo, strict));
    KIV_TRY(KivBasTrustedSids::Of(KivBasTrustUser::kYes, with_user));
    KIV_TRY(security.Build());
    native = security.native();
    return BAS_OK;
  }

  // Where a system keeps no owner that a create call gives, as Wine keeps none, what this process made reads as its
  // user's; where it keeps one, a folder of the user's own was made by one of the user's programs without elevation,
  // which may change its access list whenever they like. A folder made below `parent` and gone once closed tells.
  KivBasResult TrustsUser(HANDLE parent, bool& trusts) {
    if (!owners_kept) {
      KivBasString name;
      KIV_TRY(KivBasTempFileNameToBuffer(name));
      UNICODE_STRING counted;
      KIV_TRY(BasCountedStringOf(name, counted));
      KivBasHandle made;
      KIV_TRY(NtResult(KivBasOpenNtFile(parent, counted,
                                        {.access = READ_CONTROL | DELETE | SYNCHRONIZE,
                                         .disposition = FILE_CREATE,
                                         .options = kFolderOptions | FILE_DELETE_ON_CLOSE,
                                         .security_descriptor = native},
                                        made)));
      KivBasSid owner;
      KIV_TRY(KivBasQueryOwner(made.Get(), owner));
      owners_kept = std::ranges::find(strict.View(), owner) != strict.View().end();
    }
    trusts = !*owners_kept;
    return BAS_OK;
  }

  KivBasProtectedFolderDescriptor security;
  const SECURITY_DESCRIPTOR* native = nullptr;
  KivBasTrustedSids strict;
  KivBasTrustedSids with_user;
  std::optional<bool> owners_kept;
};

// Whether the folder that is there may be left as it is: no one but the Administrators and SYSTEM, or the current
// user where that is whom this process's own folders read as, may change it.
KivBasResult IsProtectedLevel(HANDLE parent, HANDLE level, Protection& protection, bool& passes) {
  KivBasSid owner;
  passes = Succeeded(KivBasRequireProtected(level, protection.strict.View(), owner));
  if (passes || Failed(KivBasRequireProtected(level, protection.with_user.View(), owner))) return BAS_OK;
  return protection.TrustsUser(parent, passes);
}

// Renames the entry, which is neither opened for more than that nor looked into, to a fresh name beside it.
KivBasResult MoveAside(HANDLE parent, KivBasStringView name, KivBasStringView full) {
  KivBasHandle refused;
  const NTSTATUS opened = OpenLevel(parent, name, full,
                                    {.access = DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                     .options = FILE_OPEN_FOR_BACKUP_INTENT | FILE_SYNCHRONOUS_IO_NONALERT},
                                    refused);
  if (opened == STATUS_OBJECT_NAME_NOT_FOUND) return BAS_OK;
  if (!NtSuccess(opened)) return BAS_E_NOT_SUPPORTED;
  KivBasGuid guid;
  KivBasString aside;
  KIV_TRY(KivBasGuid::Create(guid));
  KIV_TRY(aside.Concat(name, L".moved-"));
  KIV_TRY(guid.AppendToString(aside));
  return Succeeded(KivBasRenameOpenFile(refused.Get(), parent, aside, KivBasIfExists::kFail)) ? BAS_OK
                                                                                              : BAS_E_NOT_SUPPORTED;
}

// Opens the level as it is where it is protected, or makes it, with the protected descriptor in the create itself.
// One that is there and not protected, or not a folder, is moved aside first: a right to change it that its maker
// holds on an open handle would outlast any change to its owner or access list.
KivBasResult ProtectLevel(HANDLE parent, KivBasStringView name, KivBasStringView full, Protection& protection,
                          KivBasHandle& level) {
  for (int attempt = 0; attempt < kMostAttempts; ++attempt) {
    NTSTATUS status = OpenLevel(parent, name, full,
                                {.access = kJudge,
                                 .disposition = FILE_CREATE,
                                 .options = kFolderOptions,
                                 .security_descriptor = protection.native},
                                level);
    if (NtSuccess(status)) return BAS_OK;
    if (status == STATUS_OBJECT_NAME_COLLISION) {
      status = OpenLevel(parent, name, full, {.access = kJudge, .options = kFolderOptions}, level);
      bool passes = false;
      if (NtSuccess(status)) KIV_TRY(IsProtectedLevel(parent, level.Get(), protection, passes));
      if (passes) return BAS_OK;
      level.Reset();
      if (status == STATUS_NOT_SUPPORTED) return BAS_E_NOT_SUPPORTED;  // A link.
      if (status == STATUS_OBJECT_NAME_NOT_FOUND) continue;
      // A folder that does not let the administrators read its security is no more protected than one that fails.
      if (NtSuccess(status) || status == STATUS_ACCESS_DENIED || status == STATUS_NOT_A_DIRECTORY) {
        KIV_TRY(MoveAside(parent, name, full));
        continue;
      }
    }
    if (status == STATUS_ACCESS_DENIED) return BAS_E_NOT_SUPPORTED;
    return NtResult(status);
  }
  return BAS_E_NOT_SUPPORTED;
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

KivBasResult KivBasRequireProtectedFile(KivBasStringView path, KivBasTrustUser user, KivBasProtectionRefusal& refusal) {
  KivBasUnicodeString nt_path;
  size_t root_length = 0;
  KIV_TRY(LocateBelowRoot(path, nt_path, root_length));
  if (root_length == 0) return BAS_OK;
  KivBasHandle file;
  return OpenJudged(path, user, {.access = kJudge, .options = FILE_SYNCHRONOUS_IO_NONALERT}, file, refusal);
}

KivBasResult KivBasOpenProtectedFile(KivBasStringView path, KivBasTrustUser user, KivBasFileStream& file,
                                     KivBasProtectionRefusal& refusal) {
  KivBasHandle opened;
  KIV_TRY(OpenJudged(path, user,
                     {.access = FILE_READ_DATA | FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE,
                      .share = FILE_SHARE_READ,
                      .options = FILE_SYNCHRONOUS_IO_NONALERT | FILE_NON_DIRECTORY_FILE},
                     opened, refusal));
  file.Adopt(std::move(opened), KivBasFileAccess::kRead);
  return BAS_OK;
}

KivBasResult KivBasProtectDataFolders(KivBasStringView folder) {
  KivBasUnicodeString nt_path;
  size_t root_length = 0;
  KIV_TRY(LocateBelowRoot(folder, nt_path, root_length));
  if (root_length == 0) return BAS_OK;
  Protection protection;
  KIV_TRY(protection.Build());
  return WalkFromRoot(nt_path.View(), root_length,
                      [&](HANDLE parent, KivBasStringView name, KivBasStringView full, bool, KivBasHandle& level) {
                        return ProtectLevel(parent, name, full, protection, level);
                      });
}
