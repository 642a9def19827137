#include "ui/windows/window_interface.h"

#include "api/results.h"
#include "log/trace_failure.h"
#include "log/url_secrets.h"
#include "ui/windows/named_window.h"
#include "ui/windows/win32/startup_delay.h"

namespace {

KivBasResult Interpret(KivBasResult sent, KivBasResult timed_out, KivBasResult refused) {
  if (sent == BAS_W_TIMEOUT) return timed_out;
  return sent == BAS_E_EMPTY ? refused : sent;
}

}  // namespace

KivUiWindowInterface::~KivUiWindowInterface() {
  host_subscription_.Reset();
  if (host_) (void)KivUiSendAboutWindow(kUiRemoveNamedWindow, name_, KivUiDelivery::kWaitWithoutLimit);
}

KivBasResult KivUiWindowInterface::Create(KivBasStringView name) {
  KIV_TRY(closed_listeners_.Init());
  KIV_TRY(message_listeners_.Init());
  KIV_TRY(providers_.Init());
  KIV_TRY(name_.Assign(name));
  KIV_TRY(Interpret(KivUiCreateNamedWindow(name, host_), BAS_E_OUTOFMEMORY, BAS_E_ALREADY_EXISTS));
  return host_->Subscribe(*this, host_subscription_);
}

KivBasResult KivUiWindowInterface::Apply(const KivUiWindowSettings& settings) {
  KIV_TRY_TRACED(logger_, CheckHost());
  if (KivUiStartupDelay().IsStartupDelayed()) {
    KIV_TRACE_WARN(logger_, KIV_E_SETUP_STARTUP_DELAY);
    return KIV_E_SETUP_STARTUP_DELAY;
  }
  KIV_TRY_TRACED(logger_, Interpret(KivUiOpenNamedWindow(name_, settings), BAS_E_INVALID_DATA, BAS_E_NOT_INITIALIZED));
  return BAS_OK;
}

KivBasResult KivUiWindowInterface::Close() {
  KIV_TRY_TRACED(logger_, CheckHost());
  const KivBasResult sent = KivUiSendAboutWindow(kUiDestroyNamedWindowHandle, name_, KivUiDelivery::kWaitBriefly);
  KIV_TRY_TRACED(logger_, Interpret(sent, BAS_E_INVALID_DATA, BAS_E_INVALID_DATA));
  return BAS_OK;
}

KivBasResult KivUiWindowInterface::LoadUrl(KivBasStringView url) {
  KIV_TRY_TRACED(logger_, CheckHost());
  KIV_TRY_TRACED(logger_, host_->Navigate(url), KivLogUrl(url));
  return BAS_OK;
}

KivBasResult KivUiWindowInterface::Show(int command) {
  KIV_TRY_TRACED(logger_, CheckHost());
  host_->Show(command);
  return BAS_OK;
}

KivBasResult KivUiWindowInterface::Enable(bool enable) {
  KIV_TRY_TRACED(logger_, CheckHost());
  host_->Enable(enable);
  return BAS_OK;
}

KivBasResult KivUiWindowInterface::SendToPage(KivBasStringView name, KivBasStringView argument) {
  KIV_TRY_TRACED(logger_, CheckHost());
  KIV_TRY_TRACED(logger_, host_->SendToPage(name, argument));
  return BAS_OK;
}

KivBasResult KivUiWindowInterface::SubscribeClosed(KivUiWindowClosedListener& listener, KivUiSubscription& token) {
  if (!host_subscription_) return BAS_E_NOT_INITIALIZED;
  KIV_TRY(closed_listeners_.Add(listener));
  return KivUiMakeToken(*this, &KivUiWindowInterface::UnsubscribeClosed, listener, token);
}

KivBasResult KivUiWindowInterface::SubscribeMessages(KivUiWindowMessageListener& listener, KivUiSubscription& token) {
  if (!host_subscription_) return BAS_E_NOT_INITIALIZED;
  KIV_TRY(message_listeners_.Add(listener));
  return KivUiMakeToken(*this, &KivUiWindowInterface::UnsubscribeMessages, listener, token);
}

KivBasResult KivUiWindowInterface::OnMessage(KivBasStringView window, KivBasStringView name, KivBasStringView argument,
                                             KivBasResult refusal) {
  message_listeners_.ForEach([&](auto& listener) { return listener.OnWindowMessage(window, name, argument, refusal); });
  return BAS_OK;
}

KivBasResult KivUiWindowInterface::OnClosed(KivBasStringView window) {
  closed_listeners_.ForEach([&](auto& listener) { return listener.OnWindowClosed(window); });
  return BAS_OK;
}
