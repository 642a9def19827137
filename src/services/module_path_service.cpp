#include "services/module_path_service.h"

#include "services/text_answer.h"
#include "system/process/module_lookup.h"

KivBasResult KivBasModulePathService::GetModulePath(HMODULE base, KivBasStringBuffer path) {
  return KivBasAssignOnSuccess([base](KivBasString& answer) { return KivBasGetModulePath(base, answer); }, path);
}

KivBasResult KivBasModulePathService::GetModuleDirectory(HMODULE base, KivBasStringBuffer directory) {
  return KivBasAssignOnSuccess([base](KivBasString& answer) { return KivBasGetModuleDirectory(base, answer); },
                               directory);
}

[[gnu::noinline]] KivBasResult KivBasModulePathService::GetCallerModulePath(KivBasStringBuffer path) {
  const void* const caller = __builtin_return_address(0);
  return KivBasAssignOnSuccess([caller](KivBasString& answer) { return KivBasGetModulePathByAddress(caller, answer); },
                               path);
}

KivBasResult KivBasModulePathService::GetCallerModuleDirectory(KivBasStringBuffer directory) {
  return KivBasAssignOnSuccess(KivBasGetCallerModuleDirectory, directory);
}

KivBasResult KivBasCreateModulePathService(KivBasRefPtr<KivBasModulePathService>& service) { return service.Create(); }
