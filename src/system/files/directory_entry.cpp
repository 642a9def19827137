#include "system/files/directory_entry.h"

#include "base/paths/path_combine.h"
#include "system/security/security_descriptor.h"

KivBasResult KivBasDirectoryEntry::Assign(KivBasStringView directory, const KivBasDirectoryRecord& record) {
  KIV_TRY(directory_.Assign(directory));
  record_ = record;
  return BAS_OK;
}

KivBasResult KivBasDirectoryEntry::GetFullPath(KivBasString& path) const {
  return KivBasPathCombine(directory_, GetName(), path);
}

KivBasResult KivBasDirectoryEntry::LoadSecurity(KivBasSecurityDescriptor& security) const {
  KivBasString path;
  KIV_TRY(GetFullPath(path));
  return security.LoadFromObject(KivBasSecurableObject::File(path),
                                 DACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION);
}

KivBasResult KivBasDirectoryEntry::ApplySecurity(KivBasSecurityDescriptor& security) const {
  KivBasString path;
  KIV_TRY(GetFullPath(path));
  return security.ApplyToObject(KivBasSecurableObject::File(path));
}
