#include "ui/setup/plugin.h"

#include "log/trace_failure.h"

KivBasResult KivUiSetupPlugin::Start(KivUiFactory& services) {
  KIV_TRY_TRACED(logger_, work_.Create(engine_));
  KIV_TRY_TRACED(logger_, work_->Start(services));
  return BAS_OK;
}
