#pragma once

#include "ui/windows/browser_window.h"
#include "ui/windows/resource_providers.h"

// Stands for one named window on any thread. The window's handles and subscriptions share it. Its last release waits
// for the window thread to destroy the window, so it must not come from a thread that the window thread waits for.
class KivUiWindowInterface final : public KivBasRefObject, private KivUiWindowEventSink {
 public:
  ~KivUiWindowInterface() override;

  // Once, before all else. BAS_E_ALREADY_EXISTS when the window thread refuses the name.
  KivBasResult Create(KivBasStringView name);
  KivBasResult AddResourceProvider(KivUiResourceProvider& provider) { return providers_.AddCounted(provider); }
  KivBasStringView GetName() const { return name_; }

  // Opens the window; BAS_E_NOT_INITIALIZED when it or its browser cannot be made. This and Close give
  // BAS_E_INVALID_DATA when the window thread does not answer in time.
  KivBasResult Apply(const KivUiWindowSettings& settings);
  // Keeps the name, so that the window can be opened again. The closed listeners are not told.
  KivBasResult Close();

  KivBasResult LoadUrl(KivBasStringView url);
  KivBasResult Show(int command);
  KivBasResult Enable(bool enable);
  KivBasResult SendToPage(KivBasStringView name, KivBasStringView argument);

  KivBasResult SubscribeClosed(KivUiWindowClosedListener& listener, KivUiSubscription& token);
  KivBasResult SubscribeMessages(KivUiWindowMessageListener& listener, KivUiSubscription& token);

 private:
  KivBasResult OnMessage(KivBasStringView window, KivBasStringView name, KivBasStringView argument,
                         KivBasResult refusal) override;
  KivBasResult GetResource(KivBasStringView, KivBasStringView url, KivBasStream& out,
                           KivBasStringBuffer mime_type) override {
    return providers_.GetResource(url, out, mime_type);
  }
  KivBasResult OnClosed(KivBasStringView window) override;
  KivBasResult GetIcon(KivBasStringView, uint32_t id, HICON& icon) override { return providers_.GetIcon(id, icon); }

  KivBasResult UnsubscribeClosed(KivUiWindowClosedListener& listener) { return closed_listeners_.Remove(listener); }
  KivBasResult UnsubscribeMessages(KivUiWindowMessageListener& listener) { return message_listeners_.Remove(listener); }
  KivBasResult CheckHost() const { return host_ ? BAS_OK : BAS_E_INVALID_DATA; }

  const KivNamedLogger logger_{L".WNDINT"};
  KivBasString name_;
  KivBasRefPtr<KivUiBrowserWindow> host_;
  KivUiListenerList<KivUiWindowClosedListener> closed_listeners_;
  KivUiListenerList<KivUiWindowMessageListener> message_listeners_;
  KivUiResourceProviders providers_;
  KivUiSubscription host_subscription_;
};
