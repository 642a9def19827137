#pragma once

#include "ui/windows/handle_table.h"
#include "ui/windows/window_interface.h"

class KivUiWindow;

// Keeps the named windows; letter case tells names apart. The factory's clients and the handles share it. Any thread
// may call it.
class KivUiWindowManager final : public KivBasRefObject {
 public:
  KivBasResult Init() { return windows_.Init(); }

  // A name that is in use gives another handle on its window, which keeps the provider that it has.
  KivBasResult CreateWindow(KivBasStringView name, KivUiResourceProvider& provider, KivBasRefPtr<KivUiWindow>& window);
  void RemoveWindow(const KivUiWindow& window);

 private:
  const KivNamedLogger logger_{L".WndMgr"};
  KivUiHandleTable<KivBasString, KivUiWindowInterface, KivUiWindow> windows_;
};

// One caller's hold on a named window. KivUiWindowInterface describes the operations.
class KivUiWindow final : public KivBasRefObject {
 public:
  KivUiWindow(KivBasRefPtr<KivUiWindowInterface> window, KivBasRefPtr<KivUiWindowManager> manager)
      : window_(std::move(window)), manager_(std::move(manager)) {}
  ~KivUiWindow() override { manager_->RemoveWindow(*this); }

  KivBasStringView GetName() const { return window_->GetName(); }
  KivBasResult Apply(const KivUiWindowSettings& settings) { return window_->Apply(settings); }
  KivBasResult Close() { return window_->Close(); }
  KivBasResult LoadUrl(KivBasStringView url) { return window_->LoadUrl(url); }
  KivBasResult Show(int command) { return window_->Show(command); }
  KivBasResult Enable(bool enable) { return window_->Enable(enable); }
  KivBasResult SendToPage(KivBasStringView name, KivBasStringView json) { return window_->SendToPage(name, json); }
  KivBasResult SubscribeClosed(KivUiWindowClosedListener& listener, KivUiSubscription& token) {
    return window_->SubscribeClosed(listener, token);
  }
  KivBasResult SubscribeMessages(KivUiWindowMessageListener& listener, KivUiSubscription& token) {
    return window_->SubscribeMessages(listener, token);
  }

 private:
  const KivBasRefPtr<KivUiWindowInterface> window_;
  const KivBasRefPtr<KivUiWindowManager> manager_;
};
