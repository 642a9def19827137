#include "system/startup/base_init.h"

#include "base/native/kernel32_imports.h"
#include "base/native/nt_api.h"
#include "base/native/os_info.h"
#include "base/random.h"
#include "base/sync/spin_lock.h"

namespace {

constinit KivBasSpinLock init_lock;
constinit int32_t init_count = 0;
constinit KivBasSystemBasics system_basics;

KivBasResult LoadSystemBasics() {
  SYSTEM_BASIC_INFORMATION information{};
  KIV_TRY(NtResult(ZwQuerySystemInformation(SystemBasicInformation, &information, sizeof(information), nullptr)));
  system_basics = {information.NumberOfProcessors, information.AllocationGranularity, information.PageSize};
  return BAS_OK;
}

KivBasResult Initialize() {
  if (!BasNtApi().module || !BasNtApi().ZwCreateMutant) KIV_TRY(BasLoadNtApi());
  // Every user of this table has a way without it.
  if (!BasKernel32().IsLoaded()) (void)KivBasKernel32Imports::Load();
  KIV_TRY(BasRandomSeed());
  KIV_TRY(LoadSystemBasics());
  return BasLoadOsInfo();
}

}  // namespace

KivBasResult BasFrameworkInit() {
  const KivBasSpinLockGuard guard(init_lock);
  if (init_count == 0) KIV_TRY(Initialize());
  ++init_count;
  return BAS_OK;
}

void BasFrameworkFinish() {
  const KivBasSpinLockGuard guard(init_lock);
  if (init_count > 0) --init_count;
}

int32_t KivBasInitCount() {
  const KivBasSpinLockGuard guard(init_lock);
  return init_count;
}

const KivBasSystemBasics& KivBasGetSystemBasics() { return system_basics; }
