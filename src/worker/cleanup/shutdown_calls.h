#pragma once

#include "system/process/loaded_module.h"

// For the whole process. BAS_E_ACCESS_DENIED when its token does not hold the privilege.
KivBasResult KivBasEnableShutdownPrivilege(bool enable, bool& was_enabled);

// Whether somebody is logged on and connected.
KivBasResult KivBasHasActiveSession(bool& active);

// The last resort: no program is asked or told.
KivBasResult KivBasNtShutdown(bool reboot);

enum class KivBasShutdownFunction { kExitWindows, kInitiateSystemShutdown, kInitiateShutdown };

// What a restart asks of Windows. Each of the three Call operations needs its function loaded, and answers a Win32
// error.
class KivBasShutdownCalls {
 public:
  virtual KivBasResult EnablePrivilege(bool enable) = 0;
  virtual KivBasResult HasActiveSession(bool& active) = 0;
  virtual KivBasResult Load(KivBasShutdownFunction function) = 0;
  virtual DWORD CallExitWindows(UINT flags) = 0;
  virtual DWORD CallInitiateSystemShutdown(uint32_t seconds, bool force, bool reboot) = 0;
  virtual DWORD CallInitiateShutdown(uint32_t seconds, DWORD flags) = 0;
  virtual KivBasResult NtShutdown(bool reboot) = 0;
  virtual void Pause(uint32_t milliseconds) = 0;

 protected:
  ~KivBasShutdownCalls() = default;
};

// The real ones, for one thread. The reason given to Windows is a planned installation.
class KivBasSystemShutdownCalls final : public KivBasShutdownCalls {
 public:
  KivBasResult EnablePrivilege(bool enable) override;
  KivBasResult HasActiveSession(bool& active) override { return KivBasHasActiveSession(active); }
  KivBasResult Load(KivBasShutdownFunction function) override;
  DWORD CallExitWindows(UINT flags) override;
  DWORD CallInitiateSystemShutdown(uint32_t seconds, bool force, bool reboot) override;
  DWORD CallInitiateShutdown(uint32_t seconds, DWORD flags) override;
  KivBasResult NtShutdown(bool reboot) override { return KivBasNtShutdown(reboot); }
  void Pause(uint32_t milliseconds) override;

 private:
  using ExitWindowsCall = BOOL WINAPI(UINT flags, DWORD reason);
  using InitiateSystemShutdownCall = BOOL WINAPI(const wchar_t* machine, const wchar_t* message, DWORD seconds,
                                                 BOOL force, BOOL reboot, DWORD reason);
  using InitiateShutdownCall = DWORD WINAPI(const wchar_t* machine, const wchar_t* message, DWORD seconds, DWORD flags,
                                            DWORD reason);

  KivBasLoadedModule user32_;
  KivBasLoadedModule advapi32_;
  ExitWindowsCall* exit_windows_ = nullptr;
  InitiateSystemShutdownCall* initiate_system_shutdown_ = nullptr;
  InitiateShutdownCall* initiate_shutdown_ = nullptr;
};
