#pragma once

#include "api/engine.h"
#include "ui/resources/html_package.h"
#include "ui/windows/factory.h"

// Joins the page to the engine: it opens the main window, answers the page's messages on pool threads, and forwards the
// engine's events on the threads that raise them. The plugin starts and ends it on the window thread.
class KivUiSetupWork final : private KivUiWindowClosedListener,
                             private KivUiWindowMessageListener,
                             private KivSetupEventSink {
 public:
  explicit KivUiSetupWork(KivBasRefPtr<KivSetupEngine> engine) : engine_(std::move(engine)) {}
  ~KivUiSetupWork();

  KivBasResult Start(KivUiFactory& services);

 private:
  KivBasResult OnWindowClosed(KivBasStringView) override;
  KivBasResult OnWindowMessage(KivBasStringView, KivBasStringView name, KivBasStringView json,
                               KivBasResult refusal) override;
  KivBasResult OnEvent(KivBasStringView source, KivBasStringView name, KivBasStringView json) override;

  KivBasResult OpenPackage();
  KivBasResult OpenMainWindow(KivUiFactory& services);
  KivBasResult AnswerTranslation(KivBasStringView name, KivBasStringView json, KivBasResult refusal);
  KivBasResult AnswerEngineRequest(KivBasStringView name, KivBasStringView json);
  KivBasResult SendSetupEvent(KivBasStringView product, KivBasStringView action, KivBasStringView json,
                              KivBasStringView token, KivBasResult result);
  void SendToPage(KivBasStringView name, KivBasStringView json);

  const KivNamedLogger logger_{L".SetupUiWork"};
  KivBasRefPtr<KivUiHtmlPackage> package_;
  KivBasRefPtr<KivUiLng> translations_;
  const KivBasRefPtr<KivSetupEngine> engine_;
  KivBasRefPtr<KivUiWindowFactory> window_factory_;

  KivBasCriticalSection window_lock_;
  KivBasRefPtr<KivUiWindow> main_window_;  // Null once it has closed.

  KivUiSubscription closed_subscription_;
  KivUiSubscription message_subscription_;
  KivSetupSubscription engine_subscription_;
};
