#pragma once

#include "base/containers/vector.h"
#include "base/native/handle.h"
#include "base/native/windows.h"
#include "base/result.h"
#include "system/security/sid.h"

enum class KivBasPrivilege : uint32_t { kBackup = 17, kRestore = 18, kShutdown = 19 };
enum class KivBasPrivilegeState { kDisabled, kEnabled };

// An open access token. Owns its handle; one thread uses it at a time.
class KivBasToken {
 public:
  KivBasResult OpenOfCurrentProcess(ACCESS_MASK access);
  KivBasResult OpenOfProcess(HANDLE process, ACCESS_MASK access);
  // Fails when the calling thread impersonates nobody.
  KivBasResult OpenOfCurrentThread(ACCESS_MASK access);

  KivBasResult GetUser(KivBasSid& user) const;
  KivBasResult GetPrimaryGroup(KivBasSid& group) const;
  // Every group, whether it is enabled or not.
  KivBasResult GetGroups(KivBasVector<KivBasSid>& groups) const;
  bool IsSandboxInert() const;
  // Whether it holds its user's full rights, as one that user account control filtered does not. Left as it is where
  // the system cannot say, as before user account control.
  KivBasResult IsElevated(bool& elevated) const;

  HANDLE Get() const { return handle_.Get(); }

 private:
  KivBasHandle handle_;
};

// Changes the token of the whole process. BAS_E_ACCESS_DENIED when it does not hold the privilege.
KivBasResult KivBasEnableUserPrivilege(KivBasPrivilege privilege, KivBasPrivilegeState state,
                                       KivBasPrivilegeState* previous = nullptr);
