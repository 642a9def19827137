#pragma once

#include "base/containers/tree.h"
#include "ui/windows/browser_window.h"
#include "ui/windows/resource_providers.h"

// Opens toasters, serves each from its own providers, and passes the messages of all their pages to one list of
// listeners. Any thread may call it. The windows outlive it.
class KivUiEventHub final : public KivBasRefObject, private KivUiWindowEventSink {
 public:
  ~KivUiEventHub() override;

  KivBasResult Init();
  // A name that the hub knows only gains the provider.
  KivBasResult Subscribe(KivBasStringView window, KivBasStringView url, KivUiResourceProvider& provider);
  KivBasResult Listen(KivUiWindowMessageListener& listener, KivUiSubscription& token);

 private:
  struct Toaster final : KivBasRefObject {
    KivUiResourceProviders providers;
    KivUiSubscription subscription;
  };

  KivBasResult OnMessage(KivBasStringView window, KivBasStringView name, KivBasStringView argument,
                         KivBasResult refusal) override;
  KivBasResult GetResource(KivBasStringView window, KivBasStringView url, KivBasStream& out,
                           KivBasStringBuffer mime_type) override;
  KivBasResult OnClosed(KivBasStringView) override { return BAS_OK; }
  KivBasResult GetIcon(KivBasStringView window, uint32_t id, HICON& icon) override;

  KivBasResult Unlisten(KivUiWindowMessageListener& listener) { return listeners_.Remove(listener); }
  KivBasResult Connect(KivBasStringView window, Toaster& toaster);
  KivBasRefPtr<Toaster> Find(KivBasStringView window);

  KivUiListenerList<KivUiWindowMessageListener> listeners_;
  // The window thread takes this lock for icons, so no message is ever sent under it.
  KivBasCriticalSection lock_;
  KivBasStringMap<KivBasRefPtr<Toaster>> toasters_;
};
