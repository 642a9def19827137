#include "ui/setup/dispatcher.h"

#include "log/trace_failure.h"

namespace {

void DestroyWindowOf(KivUiBrowserWindow& window) {
  if (!IsWindow(window.handle())) return;
  SendMessageW(window.handle(), kUiCloseBrowsers, 0, 0);
  window.Destroy();
}

}  // namespace

// After a failed start our window still exists. It must go without WM_QUIT, which would end the caller's next message
// box, and the objects that end now must not find it.
KivUiSetupDispatcher::~KivUiSetupDispatcher() { KivUiSetDispatcherWindow(nullptr); }

KivBasResult KivUiSetupDispatcher::StartSetupUi(KivSetupEngine& engine) {
  Publish();
  KIV_TRY_TRACED(logger_, factory_.Create());
  KIV_TRY_TRACED(logger_, factory_->Init());
  KIV_TRY_TRACED(logger_, plugin_.Create(engine));
  KIV_TRY_TRACED(logger_, plugin_->Start(*factory_));
  return BAS_OK;
}

LRESULT KivUiSetupDispatcher::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CLOSE) return 0;
  if (message < kUiCreateNamedWindow || message > kUiCloseNamedWindow)
    return DispatchMessage(window, message, wparam, lparam);
  const KivBasRefPtr<KivBasRefObject> request = KivUiTakeRequest(message, lparam);
  return request && HandleRequest(message, static_cast<KivUiNamedWindowRequest&>(*request));
}

bool KivUiSetupDispatcher::OnDestroy() {
  KivUiSetDispatcherWindow(nullptr);
  PostQuitMessage(0);
  return true;
}

bool KivUiSetupDispatcher::HandleRequest(UINT message, KivUiNamedWindowRequest& request) {
  const auto found = windows_.Find(request.name);
  // Held here, because destroying a window serves further messages.
  const KivBasRefPtr<KivUiBrowserWindow> window = found ? found->value : nullptr;
  if (message == kUiCreateNamedWindow) return !window && Succeeded(CreateNamedWindow(request));
  if (message == kUiOpenNamedWindow) return window && window->Open(request.settings);
  if (!window) return true;

  if (message == kUiCloseNamedWindow) {
    CloseNamedWindow(request.name, *window);
  } else {
    DestroyWindowOf(*window);
    if (message == kUiRemoveNamedWindow) (void)windows_.EraseKey(request.name);
  }
  return true;
}

KivBasResult KivUiSetupDispatcher::CreateNamedWindow(KivUiNamedWindowRequest& request) {
  KivBasRefPtr<KivUiBrowserWindow> window;
  KIV_TRY_TRACED(logger_, window.Create());
  KIV_TRY_TRACED(logger_, window->Init(request.name));
  KIV_TRY_TRACED(logger_, windows_.Insert(request.name, window));
  request.window = std::move(window);
  return BAS_OK;
}

void KivUiSetupDispatcher::CloseNamedWindow(KivBasStringView name, KivUiBrowserWindow& window) {
  if (window.browser_failed()) outcome_ = BAS_E_NOT_INITIALIZED;
  window.Destroy();
  window.NotifyClosed();
  (void)windows_.EraseKey(name);
  if (windows_.IsEmpty()) Destroy();
}
