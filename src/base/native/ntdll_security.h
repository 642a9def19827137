#pragma once

// The native calls on tokens, access lists and security descriptors. The SDK has their structures.

#include "base/native/ntdll.h"

extern "C" {

NTSTATUS NTAPI ZwOpenProcessToken(HANDLE process, ACCESS_MASK access, HANDLE* token);
NTSTATUS NTAPI ZwOpenThreadToken(HANDLE thread, ACCESS_MASK access, BOOLEAN open_as_self, HANDLE* token);
NTSTATUS NTAPI ZwDuplicateToken(HANDLE token, ACCESS_MASK access, const OBJECT_ATTRIBUTES* attributes,
                                BOOLEAN effective_only, TOKEN_TYPE type, HANDLE* duplicate);
NTSTATUS NTAPI ZwQueryInformationToken(HANDLE token, TOKEN_INFORMATION_CLASS kind, void* buffer, ULONG size,
                                       ULONG* needed);
NTSTATUS NTAPI ZwSetInformationToken(HANDLE token, TOKEN_INFORMATION_CLASS kind, const void* buffer, ULONG size);
NTSTATUS NTAPI ZwAdjustPrivilegesToken(HANDLE token, BOOLEAN disable_all, const TOKEN_PRIVILEGES* state,
                                       ULONG previous_size, TOKEN_PRIVILEGES* previous, ULONG* needed);

BOOLEAN NTAPI RtlValidSid(const void* sid);
BOOLEAN NTAPI RtlValidAcl(const ACL* acl);
NTSTATUS NTAPI RtlCreateAcl(ACL* acl, ULONG size, ULONG revision);
NTSTATUS NTAPI RtlAddAce(ACL* acl, ULONG revision, ULONG index, const void* entries, ULONG size);

NTSTATUS NTAPI RtlCreateSecurityDescriptor(void* descriptor, ULONG revision);
NTSTATUS NTAPI RtlSetOwnerSecurityDescriptor(void* descriptor, void* owner, BOOLEAN defaulted);
NTSTATUS NTAPI RtlSetGroupSecurityDescriptor(void* descriptor, void* group, BOOLEAN defaulted);
NTSTATUS NTAPI RtlSetDaclSecurityDescriptor(void* descriptor, BOOLEAN present, ACL* acl, BOOLEAN defaulted);
NTSTATUS NTAPI RtlSetSaclSecurityDescriptor(void* descriptor, BOOLEAN present, ACL* acl, BOOLEAN defaulted);
NTSTATUS NTAPI RtlGetOwnerSecurityDescriptor(const void* descriptor, void** owner, BOOLEAN* defaulted);
NTSTATUS NTAPI RtlGetGroupSecurityDescriptor(const void* descriptor, void** group, BOOLEAN* defaulted);
NTSTATUS NTAPI RtlGetDaclSecurityDescriptor(const void* descriptor, BOOLEAN* present, ACL** acl, BOOLEAN* defaulted);
NTSTATUS NTAPI RtlGetSaclSecurityDescriptor(const void* descriptor, BOOLEAN* present, ACL** acl, BOOLEAN* defaulted);

NTSTATUS NTAPI ZwQuerySecurityObject(HANDLE handle, SECURITY_INFORMATION parts, void* descriptor, ULONG size,
                                     ULONG* needed);
NTSTATUS NTAPI ZwSetSecurityObject(HANDLE handle, SECURITY_INFORMATION parts, const void* descriptor);

}  // extern "C"
