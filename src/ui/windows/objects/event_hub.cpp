#include "ui/windows/objects/event_hub.h"

#include "ipc/results.h"
#include "ui/windows/named_window.h"

KivUiEventHub::~KivUiEventHub() {
  // The windows read the map until their subscriptions have ended.
  for (auto& [name, toaster] : toasters_) toaster->subscription.Reset();
}

KivBasResult KivUiEventHub::Init() {
  KIV_TRY(lock_.Initialize());
  return listeners_.Init();
}

KivBasResult KivUiEventHub::Subscribe(KivBasStringView window, KivBasStringView url, KivUiResourceProvider& provider) {
  KivBasCsGuard guard(lock_);
  KivBasRefPtr<Toaster> toaster = Find(window);
  if (toaster) {
    const KivBasResult result = toaster->providers.AddCounted(provider);
    return result == FMW_E_ALREADY_REGISTERED ? BAS_OK : result;
  }
  KIV_TRY(toaster.Create());
  KIV_TRY(toaster->providers.AddCounted(provider));
  KIV_TRY(toasters_.Insert(window, toaster));
  guard.Leave();

  if (const KivBasResult result = Connect(window, *toaster); Failed(result)) {
    KIV_TRY(guard.Enter(lock_));
    (void)toasters_.EraseKey(window);
    return result;
  }
  return KivUiOpenNamedWindow(window, {.url = url, .appearance = {.show_command = SW_SHOW, .announce = true}});
}

KivBasResult KivUiEventHub::Listen(KivUiWindowMessageListener& listener, KivUiSubscription& token) {
  KIV_TRY(listeners_.Add(listener));
  return KivUiMakeToken(*this, &KivUiEventHub::Unlisten, listener, token);
}

KivBasResult KivUiEventHub::OnMessage(KivBasStringView window, KivBasStringView name, KivBasStringView argument,
                                      KivBasResult refusal) {
  listeners_.ForEach([&](auto& listener) { return listener.OnWindowMessage(window, name, argument, refusal); });
  return BAS_OK;
}

KivBasResult KivUiEventHub::GetResource(KivBasStringView window, KivBasStringView url, KivBasStream& out,
                                        KivBasStringBuffer mime_type) {
  const KivBasRefPtr<Toaster> toaster = Find(window);
  return toaster ? toaster->providers.GetResource(url, out, mime_type) : BAS_E_NOT_INITIALIZED;
}

KivBasResult KivUiEventHub::GetIcon(KivBasStringView window, uint32_t id, HICON& icon) {
  const KivBasRefPtr<Toaster> toaster = Find(window);
  return toaster ? toaster->providers.GetIcon(id, icon) : BAS_E_NOT_INITIALIZED;
}

KivBasResult KivUiEventHub::Connect(KivBasStringView window, Toaster& toaster) {
  KivBasRefPtr<KivUiBrowserWindow> host;
  KIV_TRY(KivUiCreateNamedWindow(window, host));
  return host->Subscribe(*this, toaster.subscription);
}

KivBasRefPtr<KivUiEventHub::Toaster> KivUiEventHub::Find(KivBasStringView window) {
  const KivBasCsGuard guard(lock_);
  const KivBasRefPtr<Toaster>* const toaster = toasters_.FindValue(window);
  return toaster ? *toaster : nullptr;
}
