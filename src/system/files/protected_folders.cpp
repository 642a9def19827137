#include "system/files/protected_folders.h"

#include "base/native/ntdll_security.h"
#include "base/paths/path_parts.h"
#include "base/text/text_compare.h"
#include "system/files/links.h"
#include "system/files/nt_path.h"
#include "system/files/open_file.h"
#include "system/folders/known_folders.h"
#include "system/security/security_descriptor.h"

namespace {

constexpr KivBasStringView kRootName = L"\\Kiv";
constexpr ULONG kFolderOptions = FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT;
constexpr ACCESS_MASK kReadAndTraverse = 0x1200A9;
constexpr SECURITY_INFORMATION kOwnerAndDacl = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;

// The object path of the file, and how long the part that names Kiv is; 0 when the file does not lie there, or when
// the path names nothing that could be opened.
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

// Calls `visit` with each level from Kiv down to the end of the path, for it to open that level below the one before.
template <typename Visit>
KivBasResult WalkFromRoot(KivBasStringView nt_path, size_t root_length, Visit visit) {
  const size_t data_length = root_length - kRootName.Length();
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

KivBasResult Refuse(HANDLE object, std::span<const KivBasSid> trusted, KivBasStringView full,
                    KivBasProtectionRefusal& refusal) {
  const KivBasResult judged = KivBasRequireProtected(object, trusted, refusal.owner);
  if (judged == BAS_E_NOT_OWNER) KIV_TRY(refusal.path.Assign(full));
  return judged;
}

// Administrators own it; Administrators and SYSTEM may do everything, Users read and traverse; nothing comes from the
// folder above.
KivBasResult BuildProtected(KivBasSecurityDescriptor& security, SECURITY_DESCRIPTOR*& native) {
  KivBasSidSpec administrators;
  KIV_TRY(KivBasSidSpec::FromWellKnownType(KivBasSidType::kAdministrators, administrators));
  security.SetOwner(administrators);
  KIV_TRY(security.AddWellKnownAce(KivBasSidType::kAdministrators, FILE_ALL_ACCESS, kKivBasAceInheritedByChildren));
  KIV_TRY(security.AddWellKnownAce(KivBasSidType::kLocalSystem, FILE_ALL_ACCESS, kKivBasAceInheritedByChildren));
  KIV_TRY(security.AddWellKnownAce(KivBasSidType::kUsers, kReadAndTraverse, kKivBasAceInheritedByChildren));
  KIV_TRY(security.GetSize(native));
  native->Control |= SE_DACL_PROTECTED;
  return BAS_OK;
}

// The protected descriptor and whom a folder may be left to.
struct Protection {
  KivBasResult Build() {
    KIV_TRY(KivBasTrustedSids::Of(KivBasTrustUser::kNo, strict));
    KIV_TRY(KivBasTrustedSids::Of(KivBasTrustUser::kYes, kept));
    return BuildProtected(security, native);
  }

  KivBasSecurityDescriptor security;
  SECURITY_DESCRIPTOR* native = nullptr;
  KivBasTrustedSids strict;
  // What a system keeps of an owner that was set is read back: where it keeps none, a folder that this process made,
  // or set right, stays its user's.
  KivBasTrustedSids kept;
};

// Makes the level protected, or opens it and makes it so.
KivBasResult ProtectLevel(HANDLE parent, KivBasStringView name, KivBasStringView full, const Protection& protection,
                          KivBasHandle& level) {
  KivBasOpenRequest request{.access = FILE_TRAVERSE | READ_CONTROL | WRITE_DAC | WRITE_OWNER | SYNCHRONIZE,
                            .disposition = FILE_CREATE,
                            .options = kFolderOptions,
                            .security_descriptor = protection.native};
  NTSTATUS status = OpenLevel(parent, name, full, request, level);
  if (status == STATUS_OBJECT_NAME_COLLISION) {
    request.disposition = FILE_OPEN;
    status = OpenLevel(parent, name, full, request, level);
  }
  if (status == STATUS_ACCESS_DENIED) return BAS_E_NOT_SUPPORTED;
  KIV_TRY(NtResult(status));

  KivBasSid owner;
  if (Succeeded(KivBasRequireProtected(level.Get(), protection.strict.View(), owner))) return BAS_OK;
  if (!NtSuccess(ZwSetSecurityObject(level.Get(), kOwnerAndDacl, protection.native))) return BAS_E_NOT_SUPPORTED;
  return Succeeded(KivBasRequireProtected(level.Get(), protection.kept.View(), owner)) ? BAS_OK : BAS_E_NOT_SUPPORTED;
}

}  // namespace

size_t KivBasProtectedRootLength(KivBasStringView nt_path, KivBasStringView common_data) {
  common_data = common_data.TrimmedRight(L"\\");
  if (common_data.IsEmpty()) return 0;
  const size_t length = common_data.Length() + kRootName.Length();
  if (!KivBasStartsWithNoCase(nt_path, common_data) ||
      !KivBasEqualsNoCase(nt_path.Mid(common_data.Length(), kRootName.Length()), kRootName))
    return 0;
  return nt_path.Length() == length || nt_path[length] == L'\\' ? length : 0;
}

KivBasResult KivBasRequireProtectedFile(KivBasStringView path, KivBasTrustUser user, KivBasProtectionRefusal& refusal) {
  KivBasUnicodeString nt_path;
  size_t root_length = 0;
  KIV_TRY(LocateBelowRoot(path, nt_path, root_length));
  if (root_length == 0) return BAS_OK;
  KivBasTrustedSids trusted;
  KIV_TRY(KivBasTrustedSids::Of(user, trusted));
  return WalkFromRoot(nt_path.View(), root_length,
                      [&](HANDLE parent, KivBasStringView name, KivBasStringView full, bool last, KivBasHandle& level) {
                        const KivBasOpenRequest request{
                            .access = READ_CONTROL | FILE_TRAVERSE | SYNCHRONIZE,
                            .options = last ? FILE_SYNCHRONOUS_IO_NONALERT : kFolderOptions};
                        KIV_TRY(NtResult(OpenLevel(parent, name, full, request, level)));
                        return Refuse(level.Get(), trusted.View(), full, refusal);
                      });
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
