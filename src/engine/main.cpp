#include "engine/setup_api.h"
#include "formats/trust/openssl_library.h"
#include "log/deliverable.h"
#include "modules/class_ids.h"
#include "system/startup/framework.h"
#include "system/startup/module_entry.h"

namespace {

const KivBasFrameworkStatics framework_statics;
const KivFmwOpenSslLibrary openssl;

}  // namespace

KIV_MODULE_ENTRY_POINTS(.init = LogModuleInitHook)

extern "C" KivBasResult GetKivObject(GUID class_id, void** object) {
  if (class_id != kEngineClassId || !object) return BAS_E_INVALIDARG;
  KivBasRefPtr<KivSetupEngine> engine;
  KIV_TRY(engine.Create<KivSetupApi>(KivBasGetModuleLock()));
  KIV_TRY(engine->Initialize());
  *object = engine.Detach();
  return BAS_OK;
}
