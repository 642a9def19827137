#pragma once

// How one of our libraries starts and stops. Its start-up file writes
//
//   KIV_MODULE_ENTRY_POINTS()
//   extern "C" KivBasResult GetKivObject(GUID class_id, void** object) { ... }
//
// and the library is linked with module_exports.def, which lists the four exports.

#include "base/native/windows.h"
#include "base/object/module_lock.h"
#include "base/result.h"
#include "base/sync/spin_lock.h"

// The framework's start and the module lock; a failure leaves nothing to undo.
KivBasResult KivBasModuleInitHook();
KivBasResult KivBasModuleFinishHook();

// For a library with hooks of its own.
KivBasResult KivBasCreateModuleLock();

// What the library's objects lock while they live. Null while the library is not initialised.
KivBasModuleLock* KivBasGetModuleLock();

// A hook that is null is skipped. The first and the last run inside DllMain, under the loader lock.
struct KivBasModuleHooks {
  void (*attach)() = nullptr;
  KivBasResult (*init)() = KivBasModuleInitHook;
  KivBasResult (*finish)() = KivBasModuleFinishHook;
  void (*detach)() = nullptr;
};

// Counts a library's attaches and initialisations, and runs a hook at the first and at the last of each. Any thread may
// call it; the calls take turns.
class KivBasModuleLifetime {
 public:
  constexpr explicit KivBasModuleLifetime(const KivBasModuleHooks& hooks) : hooks_(hooks) {}

  void KivBasDllProcessAttach();
  void KivBasDllProcessDetach();

  // An initialisation that fails does not count, and a finish without one does nothing.
  KivBasResult Init();
  KivBasResult Finish();
  int32_t LockCount();

 private:
  const KivBasModuleHooks hooks_;
  KivBasSpinLock lock_;
  int32_t attach_count_ = 0;
  int32_t init_count_ = 0;
};

// Defines DllMain and three of the four exports. The arguments replace hooks: KIV_MODULE_ENTRY_POINTS(.init = Start).
#define KIV_MODULE_ENTRY_POINTS(...)                                                         \
  static constinit KivBasModuleLifetime kiv_module_lifetime(KivBasModuleHooks{__VA_ARGS__}); \
  extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*) {                           \
    if (reason == DLL_PROCESS_ATTACH) kiv_module_lifetime.KivBasDllProcessAttach();          \
    if (reason == DLL_PROCESS_DETACH) kiv_module_lifetime.KivBasDllProcessDetach();          \
    return TRUE;                                                                             \
  }                                                                                          \
  extern "C" KivBasResult KivModuleInit() { return kiv_module_lifetime.Init(); }             \
  extern "C" KivBasResult KivModuleFinish() { return kiv_module_lifetime.Finish(); }         \
  extern "C" int32_t GetLockCount() { return kiv_module_lifetime.LockCount(); }
