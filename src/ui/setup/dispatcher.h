#pragma once

#include "ui/setup/plugin.h"
#include "ui/windows/named_window.h"
#include "ui/windows/win32/message_window.h"

// Owns the named windows, and is the one door to the window thread. The application owns it. When the last window has
// been closed it ends the message loop.
class KivUiSetupDispatcher final : public KivUiMessageWindow {
 public:
  ~KivUiSetupDispatcher() override;

  // After Create: from now on other threads find the dispatcher.
  void Publish() { KivUiSetDispatcherWindow(handle()); }
  KivBasResult StartSetupUi(KivSetupEngine& engine);

  // BAS_E_NOT_INITIALIZED once a window has closed because its browser failed.
  KivBasResult outcome() const { return outcome_; }

 private:
  LRESULT WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
  bool OnDestroy() override;

  bool HandleRequest(UINT message, KivUiNamedWindowRequest& request);
  KivBasResult CreateNamedWindow(KivUiNamedWindowRequest& request);
  void CloseNamedWindow(KivBasStringView name, KivUiBrowserWindow& window);

  const KivNamedLogger logger_{L".SETUPDISPATCHER"};
  KivBasRefPtr<KivUiFactory> factory_;
  KivBasRefPtr<KivUiSetupPlugin> plugin_;
  KivBasStringMap<KivBasRefPtr<KivUiBrowserWindow>> windows_;
  KivBasResult outcome_ = BAS_OK;
};
