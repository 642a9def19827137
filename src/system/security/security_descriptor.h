#pragma once

#include "base/containers/vector.h"
#include "base/native/windows.h"
#include "base/result.h"
#include "system/security/ace.h"
#include "system/security/securable_object.h"
#include "system/security/sid.h"

class KivBasStream;

// Collects an owner, a group, access entries and an integrity label, and builds Windows' descriptor from them when one
// is asked for. A plain value that moves; one thread uses it at a time.
class KivBasSecurityDescriptor {
 public:
  using AceList = KivBasVector<KivBasAceSpec>;

  void SetOwner(const KivBasSidSpec& owner);
  void SetGroup(const KivBasSidSpec& group);
  void SetLabel(const KivBasMandatoryLabel& label);
  // Entries are kept in this order: denied before allowed, and in both, single accounts before well-known groups.
  KivBasResult AddAce(const KivBasAceSpec& ace);
  KivBasResult AddSaclAce(const KivBasAceSpec& ace);
  KivBasResult AddWellKnownAce(KivBasSidType type, ACCESS_MASK mask, uint32_t ace_flags);

  const KivBasSidSpec& Owner() const { return owner_; }
  const KivBasSidSpec& Group() const { return group_; }
  const KivBasMandatoryLabel& Label() const { return label_; }
  const AceList& Dacl() const { return dacl_; }
  const AceList& Sacl() const { return sacl_; }
  // The parts that are present. A label does not count on a system that knows none.
  SECURITY_INFORMATION Parts() const;

  KivBasResult Build();
  // These two build first when something has changed. What they give is valid until the next build.
  KivBasResult Get(SECURITY_ATTRIBUTES*& attributes);
  KivBasResult GetSize(SECURITY_DESCRIPTOR*& descriptor);

  KivBasResult Clone(KivBasSecurityDescriptor& copy) const;

  // Entries that neither allow, deny nor label are skipped. A failure leaves this object as it was.
  KivBasResult LoadFromDescriptor(const void* descriptor, SECURITY_INFORMATION parts);
  KivBasResult LoadFromObject(const KivBasSecurableObject& object, SECURITY_INFORMATION parts);
  // Replaces the parts that are present here. KIV_S_NO_SECURITY when the object has no access control.
  KivBasResult ApplyToObject(const KivBasSecurableObject& object);

  // BAS_E_NOT_INITIALIZED unless the descriptor was built after its last change.
  KivBasResult Serialize(KivBasStream& stream) const;
  KivBasResult Deserialize(KivBasStream& stream);

 private:
  bool IsCurrent() const;
  KivBasResult LoadParts(const void* descriptor, SECURITY_INFORMATION parts);

  KivBasSidSpec owner_;
  KivBasSidSpec group_;
  KivBasMandatoryLabel label_;
  AceList sacl_;
  AceList dacl_;
  KivBasByteVector built_;
  bool current_ = false;
};

// Writes `descriptor` to the target, keeping the target's entries for every SID that `descriptor` does not name.
KivBasResult KivBasApplySecurityToObject(const KivBasSecurityDescriptor& descriptor,
                                         const KivBasSecurableObject& target);
