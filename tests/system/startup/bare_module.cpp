// A library with nothing but the entry points. Its "object" is the module lock, once locked.

#include "system/folders/known_folders.h"
#include "system/security/advapi32.h"
#include "system/startup/framework.h"
#include "system/startup/module_entry.h"

namespace {

const KivBasFrameworkStatics framework_statics;

}  // namespace

KIV_MODULE_ENTRY_POINTS()

extern "C" KivBasResult GetKivObject(GUID, void** object) {
  KivBasModuleLock* const lock = KivBasGetModuleLock();
  if (!lock) return BAS_E_NOT_INITIALIZED;
  KivBasStringView folder;
  KIV_TRY(KivBasKnownFolders::Lookup(KivBasFolderId::kWindows, folder));
  KIV_TRY(KivBasAdvapi32ModuleRef().AcquireGlobal());
  lock->Lock();
  *object = static_cast<KivBasLockable*>(lock);
  return BAS_OK;
}
