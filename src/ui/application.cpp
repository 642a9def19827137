#include "ui/application.h"

#include "ui/resources/locale_scheme.h"

KivBasResult KivUiApplication::Init(HINSTANCE instance, KivSetupEngine& engine) {
  SetInstance(instance);
  KivUiRegisterLocaleScheme();
  KIV_TRY(dispatcher_.Create());
  KIV_TRY(dispatcher_->Create());
  set_main_window(dispatcher_->handle());
  return dispatcher_->StartSetupUi(engine);
}

int KivUiApplication::ExitInstance() {
  if (dispatcher_) outcome_ = dispatcher_->outcome();
  set_main_window(nullptr);
  dispatcher_.Reset();
  return KivUiWin32App::ExitInstance();
}
