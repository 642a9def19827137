#include "system/security/securable_object.h"

#include "base/native/counted_string.h"
#include "base/native/nt_api.h"
#include "base/native/ntdll_registry.h"
#include "base/native/ntdll_security.h"
#include "base/native/os_info.h"
#include "system/files/open_file.h"
#include "system/registry/root_cache.h"
#include "system/security/acl.h"

namespace {

KivBasResult OpenKey(const KivBasSecurableObject& key, ACCESS_MASK access, KivBasHandle& handle) {
  UNICODE_STRING name;
  KIV_TRY(BasCountedStringOf(key.name, name));
  const OBJECT_ATTRIBUTES attributes{.ObjectName = &name};
  if (!key.transaction) {
    if (BasOsInfo().native_architecture == KivBasArchitecture::kX64) access |= KEY_WOW64_64KEY;
    return NtResult(KivBasRegRefusePredefinedKey(ZwOpenKey(handle.Receive(), access, &attributes), handle));
  }

  const KivBasNtApi& nt = BasNtApi();
  if (!KivBasIsWindowsVistaOrLater() || !nt.RtlGetCurrentTransaction || !nt.RtlSetCurrentTransaction) {
    return BAS_E_NOT_SUPPORTED;
  }
  const HANDLE previous = nt.RtlGetCurrentTransaction();
  nt.RtlSetCurrentTransaction(key.transaction);
  const NTSTATUS status = KivBasRegRefusePredefinedKey(ZwOpenKey(handle.Receive(), access, &attributes), handle);
  nt.RtlSetCurrentTransaction(previous);
  return NtResult(status);
}

}  // namespace

ACCESS_MASK KivBasAccessForSecurityInfo(SECURITY_INFORMATION parts) {
  ACCESS_MASK access = 0;
  if (parts & (OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION)) {
    access |= WRITE_OWNER;
  }
  if (parts & DACL_SECURITY_INFORMATION) access |= WRITE_DAC;
  if (parts & SACL_SECURITY_INFORMATION) access |= ACCESS_SYSTEM_SECURITY;
  return access;
}

KivBasResult KivBasOpenSecurableObject(const KivBasSecurableObject& object, KivBasSecurityAccess access,
                                       SECURITY_INFORMATION parts, KivBasHandle& handle) {
  const ACCESS_MASK rights = access == KivBasSecurityAccess::kWrite
                                 ? KivBasAccessForSecurityInfo(parts)
                                 : READ_CONTROL | KivBasAccessForSecurityInfo(parts & SACL_SECURITY_INFORMATION);
  switch (object.kind) {
    case KivBasSecurableObject::Kind::kFile:
    case KivBasSecurableObject::Kind::kDirectory:
      return KivBasOpenFile(object.name, {.access = rights}, handle);
    case KivBasSecurableObject::Kind::kRegistryKey:
      return OpenKey(object, rights, handle);
  }
  return BAS_E_NOT_SUPPORTED;
}

KivBasResult KivBasQueryObjectSecurity(HANDLE handle, SECURITY_INFORMATION parts, KivBasByteVector& descriptor) {
  constexpr size_t kUsualSize = 256;
  KIV_TRY(descriptor.Resize(kUsualSize));
  ULONG needed = 0;
  const NTSTATUS status = ZwQuerySecurityObject(handle, parts, descriptor.Data(), descriptor.Size(), &needed);
  if (NtSuccess(status) || needed <= descriptor.Size()) return NtResult(status);
  KIV_TRY(descriptor.Resize(needed));
  return NtResult(ZwQuerySecurityObject(handle, parts, descriptor.Data(), descriptor.Size(), &needed));
}

KivBasResult KivBasObjectHasSecurity(const KivBasSecurableObject& object, bool& has_security) {
  SECURITY_INFORMATION parts = DACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION;
  KivBasHandle handle;
  KIV_TRY(KivBasOpenSecurableObject(object, KivBasSecurityAccess::kRead, parts, handle));
  KivBasByteVector descriptor;
  KivBasResult result = KivBasQueryObjectSecurity(handle.Get(), parts, descriptor);
  if (result == BAS_E_ACCESS_DENIED) {
    parts = DACL_SECURITY_INFORMATION;
    result = KivBasQueryObjectSecurity(handle.Get(), parts, descriptor);
  }
  KIV_TRY(result);
  has_security =
      KivBasDaclOf(descriptor.Data()) || ((parts & LABEL_SECURITY_INFORMATION) && KivBasSaclOf(descriptor.Data()));
  return BAS_OK;
}
