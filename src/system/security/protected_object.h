#pragma once

// Whether what lies below a folder that every user may add to, such as <common application data>\Kiv, is out of reach
// of everyone but whom the process trusts. Both the worker, before it writes there, and the readers of what it wrote
// judge in this one way. Any thread may call these.

#include <array>
#include <span>

#include "base/native/windows.h"
#include "base/result.h"
#include "system/security/security_descriptor.h"
#include "system/security/sid.h"

// Whether the system keeps the owner that a create call gives. Where it keeps none, as Wine does, what a process makes
// reads as the user of its token, whatever owner it asked for.
enum class KivBasOwnersKept : bool { kNo, kYes };

// The principals that may own and change an object.
class KivBasTrustedSids {
 public:
  // Those whose links a process with administrator rights may follow: the Administrators group, SYSTEM and the
  // TrustedInstaller service, the owners that Windows' own guard against redirection accepts for a junction.
  static KivBasTrustedSids OfLinks();

  // Those who may change a folder that the elevated side relies on: those whose links it follows, and the user of the
  // process's token only where owners are not kept. KivBasTrustedToChange knows which holds.
  static KivBasResult ToChange(KivBasOwnersKept kept, KivBasTrustedSids& trusted);

  std::span<const KivBasSid> View() const { return std::span(sids_).first(count_); }

 private:
  std::array<KivBasSid, 4> sids_{};
  size_t count_ = 0;
};

// True when the descriptor has an owner among `trusted` and an access list that lets no one else write, add, delete,
// or change the list or the owner, neither on the object nor on what it passes on to new children. A null list, which
// grants everyone everything, an entry of a kind that cannot be judged and a malformed descriptor are refused; a
// denial and a grant to CREATOR OWNER, which becomes whoever was allowed to create the child, are not.
bool KivBasIsProtectedDescriptor(const void* descriptor, std::span<const KivBasSid> trusted);

// What lets a principal rename or delete an object, or give itself the right to: on the object itself, and on the
// folder that holds it.
inline constexpr ACCESS_MASK kKivBasMovingRights = DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_ALL | MAXIMUM_ALLOWED;
inline constexpr ACCESS_MASK kKivBasMovingChildRights =
    FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER | GENERIC_ALL | MAXIMUM_ALLOWED;

// The same judgement for `rights` alone, which no one but the trusted may hold.
bool KivBasIsProtectedDescriptor(const void* descriptor, std::span<const KivBasSid> trusted, ACCESS_MASK rights);

// Judges an open object, whose handle has READ_CONTROL: BAS_E_NOT_OWNER, with its owner (none without one), when it
// is not protected.
KivBasResult KivBasRequireProtected(HANDLE object, std::span<const KivBasSid> trusted, KivBasSid& owner);

// The same for `rights` alone.
KivBasResult KivBasRequireProtected(HANDLE object, std::span<const KivBasSid> trusted, ACCESS_MASK rights,
                                    KivBasSid& owner);

// The descriptor that a process with administrator rights gives a folder of its own in the call that makes it, so that
// no one else may change the folder from its first moment: the Administrators own it, they and SYSTEM may do
// everything, Users read and traverse; nothing comes from the folder above, and what is made inside inherits the same.
// One thread uses it at a time.
class KivBasProtectedFolderDescriptor {
 public:
  KivBasResult Build();
  // Valid once built, for as long as this object lives.
  const SECURITY_DESCRIPTOR* native() const { return native_; }

 private:
  KivBasSecurityDescriptor security_;
  SECURITY_DESCRIPTOR* native_ = nullptr;
};
