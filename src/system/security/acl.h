#pragma once

// Between our lists of entries and Windows' access lists.

#include <span>

#include "base/containers/vector.h"
#include "base/native/windows.h"
#include "system/security/ace.h"

// Null when the descriptor has no such list, or has the null one.
const ACL* KivBasDaclOf(const void* descriptor);
const ACL* KivBasSaclOf(const void* descriptor);

// Checks the revision, the owner, the group and both lists. It trusts the descriptor's pointers and sizes.
bool KivBasIsValidDescriptor(const void* descriptor);

// Inserts the entry at its place: denied before allowed, and in both, single accounts before well-known groups.
KivBasResult KivBasInsertAce(const KivBasAceSpec& ace, KivBasVector<KivBasAceSpec>& list);

// The bytes that KivBasWriteAcl needs.
size_t KivBasAclSize(std::span<const KivBasAceSpec> entries, const KivBasMandatoryLabel& label);

// Writes the entries in their order, then the label when there is one.
KivBasResult KivBasWriteAcl(std::span<const KivBasAceSpec> entries, const KivBasMandatoryLabel& label, ACL* acl);

// Reads nothing beyond the size that the list declares; BAS_E_INVALIDARG when an entry would reach further.
KivBasResult KivBasReadAcl(const ACL& acl, KivBasVector<KivBasAceSpec>& list, KivBasMandatoryLabel& label);
