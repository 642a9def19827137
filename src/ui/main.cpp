// kivsetupuix.dll. Its caller loads libcef.dll first.

#include "base/object/scope_guard.h"
#include "cef/app.h"
#include "log/deliverable.h"
#include "modules/class_ids.h"
#include "system/startup/framework.h"
#include "system/startup/module_entry.h"
#include "ui/cef/startup.h"
#include "ui/module.h"
#include "ui/windows/win32/placement.h"

namespace {

const KivBasFrameworkStatics framework_statics;
const KivBasScopeGuard win32_api_exit(KivUiWin32Api::Shutdown);

constinit KivBasResult browser_start = BAS_E_NOT_INITIALIZED;

KivBasResult UiModuleInitHook() {
  KIV_TRY(LogModuleInitHook());
  // The library loads without a browser too. Run then says why there is no interface.
  browser_start = KivUiStartCef();
  return BAS_OK;
}

KivBasResult UiModuleFinishHook() {
  CefShutdown();
  return KivBasModuleFinishHook();
}

}  // namespace

KIV_MODULE_ENTRY_POINTS(.init = UiModuleInitHook, .finish = UiModuleFinishHook)

extern "C" KivBasResult GetKivObject(GUID class_id, void** object) {
  if (class_id != kUiClassId || !object) return BAS_E_INVALIDARG;
  KivBasRefPtr<KivSetupUserInterface> module;
  KIV_TRY(module.Create<KivUiModule>(KivBasGetModuleLock(), browser_start));
  *object = module.Detach();
  return BAS_OK;
}
