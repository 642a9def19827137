#include "ui/module.h"

#include "log/trace_failure.h"
#include "system/process/module_lookup.h"
#include "ui/application.h"

KivBasResult KivUiModule::Run(KivSetupEngine& engine) {
  const KivNamedLogger logger(L".UI");
  KIV_TRY_TRACED(logger, browser_start_);
  KivUiApplication application;
  KIV_TRY_TRACED(logger, application.Init(KivBasOwnModule(), engine));
  application.RunMessageLoop();
  KIV_TRY_TRACED(logger, application.outcome());
  return BAS_OK;
}
