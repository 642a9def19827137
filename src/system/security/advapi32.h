#pragma once

#include <atomic>
#include <span>

#include "base/native/handle.h"
#include "base/object/ref_ptr.h"
#include "system/process/loaded_module.h"
#include "system/security/sid.h"

// The few calls of advapi32 that have no native counterpart. The library stays loaded while the object is referenced;
// when it could not be loaded, every call says why. Any thread may use it.
class KivBasAdvapi32Module final : public KivBasRefObject {
 public:
  static KivBasResult Create(KivBasRefPtr<KivBasAdvapi32Module>& module);

  KivBasResult LookupAccountSid(const KivBasSid& sid, KivBasStringBuffer name);

  // A sandbox-inert copy without privileges, in which `deny_only` can only deny, and whose every access must also be
  // granted to one of `restricting`.
  KivBasResult CreateRestrictedToken(HANDLE token, const KivBasSid& deny_only, std::span<const KivBasSid> restricting,
                                     KivBasHandle& restricted);

  KivBasResult CreateProcessAsUserW(HANDLE token, const wchar_t* application, wchar_t* command_line,
                                    BOOL inherit_handles, DWORD flags, void* environment, STARTUPINFOW& startup,
                                    PROCESS_INFORMATION& process);

 private:
  template <typename Function>
  KivBasResult Resolve(const char* name, std::atomic<Function*>& entry) const;

  KivBasLoadedModule library_;
  std::atomic<decltype(&::LookupAccountSidW)> lookup_account_sid_ = nullptr;
  std::atomic<decltype(&::CreateRestrictedToken)> create_restricted_token_ = nullptr;
  std::atomic<decltype(&::CreateProcessAsUserW)> create_process_as_user_ = nullptr;
};

// A reference to the deliverable's one advapi32 holder.
class KivBasAdvapi32ModuleRef : public KivBasRefPtr<KivBasAdvapi32Module> {
 public:
  KivBasResult AcquireGlobal();

  // The exit step. Whoever comes later gets a holder of their own.
  static void ShutdownGlobal();
};

KivBasResult KivBasIsAdvapi32Loaded(uint32_t process_id, bool& loaded);
