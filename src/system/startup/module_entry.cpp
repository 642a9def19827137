#include "system/startup/module_entry.h"

#include <new>
#include <utility>

#include "system/startup/base_init.h"
#include "system/startup/framework.h"

namespace {

// Not destroyed at exit: objects that outlive an unfinished library still unlock it.
constinit KivBasModuleLock* module_lock = nullptr;

}  // namespace

KivBasResult KivBasCreateModuleLock() {
  module_lock = new (std::nothrow) KivBasModuleLock;
  return module_lock ? BAS_OK : BAS_E_OUTOFMEMORY;
}

KivBasModuleLock* KivBasGetModuleLock() { return module_lock; }

KivBasResult KivBasModuleInitHook() {
  KIV_TRY(KivBasStartFramework());
  const KivBasResult result = KivBasCreateModuleLock();
  if (Failed(result)) BasFrameworkFinish();
  return result;
}

KivBasResult KivBasModuleFinishHook() {
  delete std::exchange(module_lock, nullptr);
  BasFrameworkFinish();
  return BAS_OK;
}

void KivBasModuleLifetime::KivBasDllProcessAttach() {
  const KivBasSpinLockGuard guard(lock_);
  if (attach_count_++ == 0 && hooks_.attach) hooks_.attach();
}

void KivBasModuleLifetime::KivBasDllProcessDetach() {
  const KivBasSpinLockGuard guard(lock_);
  if (--attach_count_ == 0 && hooks_.detach) hooks_.detach();
}

KivBasResult KivBasModuleLifetime::Init() {
  const KivBasSpinLockGuard guard(lock_);
  const KivBasResult result = init_count_ == 0 && hooks_.init ? hooks_.init() : BAS_OK;
  if (Succeeded(result)) ++init_count_;
  return result;
}

KivBasResult KivBasModuleLifetime::Finish() {
  const KivBasSpinLockGuard guard(lock_);
  if (init_count_ == 0) return BAS_OK;
  return --init_count_ == 0 && hooks_.finish ? hooks_.finish() : BAS_OK;
}

int32_t KivBasModuleLifetime::LockCount() {
  const KivBasSpinLockGuard guard(lock_);
  return module_lock ? module_lock->Count() : 0;
}
