#pragma once

#include "ui/setup/dispatcher.h"
#include "ui/windows/win32/app.h"

// One run of the interface, on the thread that owns its windows.
class KivUiApplication final : public KivUiWin32App {
 public:
  ~KivUiApplication() override { ExitInstance(); }

  // Opens the main window. The message loop may run only after a success.
  KivBasResult Init(HINSTANCE instance, KivSetupEngine& engine);
  int ExitInstance() override;

  // After the message loop: a failure when the browser ended the run, and not the user.
  KivBasResult outcome() const { return outcome_; }

 private:
  KivBasOwnerPtr<KivUiSetupDispatcher> dispatcher_;
  KivBasResult outcome_ = BAS_OK;
};
