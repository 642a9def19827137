#include "log/files/folders.h"

#include "base/paths/path_combine.h"
#include "log/files/links.h"
#include "system/files/attributes.h"
#include "system/files/directories.h"
#include "system/folders/user_folders.h"
#include "system/process/module_lookup.h"
#include "system/security/security_descriptor.h"

namespace {

constexpr KivBasStringView kMakerName = L"Kiv";
constexpr KivBasStringView kLogName = L"log";
constexpr KivBasStringView kLeafName = L"setup1";

constexpr ACCESS_MASK kModifyAccess = FILE_ALL_ACCESS & ~(FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER);

KivBasResult FolderIdOf(KivLogFolderKind kind, KivBasFolderId& id) {
  switch (kind) {
    case KivLogFolderKind::kCommon:
      id = KivBasFolderId::kCommonAppData;
      return BAS_OK;
    case KivLogFolderKind::kRoaming:
      id = KivBasFolderId::kAppData;
      return BAS_OK;
    case KivLogFolderKind::kLocal:
      id = KivBasFolderId::kLocalAppData;
      return BAS_OK;
  }
  return BAS_E_NOT_SUPPORTED;
}

}  // namespace

KivBasResult LogBuildFolderPath(KivLogFolderKind kind, KivBasStringView sub_name, KivBasStringView user_sid,
                                KivBasStringView leaf, KivBasString& path) {
  KivBasFolderId id{};
  KIV_TRY(FolderIdOf(kind, id));
  KIV_TRY(user_sid.IsEmpty() ? KivBasGetKnownFolder(id, path) : KivBasGetUserKnownFolder(id, user_sid, path));
  for (const KivBasStringView component : {kMakerName, sub_name, leaf}) {
    if (!component.IsEmpty()) KIV_TRY(KivBasPathAppendComponent(component, path));
  }
  return BAS_OK;
}

KivBasResult LogCreateFolder(KivBasStringView sub_name, KivLogFolderOptions options, KivBasStringView user_sid,
                             KivBasString& path) {
  const KivLogFolderKind kind = options.roaming ? KivLogFolderKind::kRoaming : KivLogFolderKind::kLocal;
  KIV_TRY(LogBuildFolderPath(kind, sub_name, user_sid, kLeafName, path));
  KIV_TRY(LogEnsureFolder(path));
  const KivBasResult secured = LogSetFolderSecurity(path, options);
  return options.ignore_security_failure ? BAS_OK : secured;
}

KivBasResult LogSetFolderSecurity(KivBasStringView path, KivLogFolderOptions options) {
  if (!options.allow_restricted_code && !options.low_integrity) return BAS_OK;
  KivBasSecurityDescriptor security;
  if (options.low_integrity) {
    KivBasMandatoryLabel label;
    KIV_TRY(KivBasAceSpec::InitMandatoryLabel(KivBasIntegrityLevel::kLow, kKivBasAceInheritedByChildren, label));
    security.SetLabel(label);
  }
  if (options.allow_restricted_code) {
    KIV_TRY(security.AddWellKnownAce(KivBasSidType::kRestrictedCode, kModifyAccess, kKivBasAceInheritedByChildren));
  }
  return KivBasApplySecurityToObject(security, KivBasSecurableObject::Directory(path));
}

KivBasResult LogGetUserLogFolder(KivBasString& path) {
  return LogCreateFolder(
      kLogName, {.allow_restricted_code = true, .low_integrity = true, .ignore_security_failure = true}, {}, path);
}

KivBasResult LogGetPrivlogSearchFolder(KivBasString& path) {
  if (Succeeded(LogBuildFolderPath(KivLogFolderKind::kCommon, kLogName, {}, kLeafName, path)) &&
      Succeeded(KivBasDirectoryExists(path))) {
    return BAS_OK;
  }
  return KivBasGetCallerModuleDirectory(path);
}

KivBasResult LogEnsureFolder(KivBasStringView path) {
  KIV_TRY(LogRefuseLinks(path));
  return KivBasEnsureDirectory(path);
}
