#pragma once

#include "ui/cef/handler.h"
#include "ui/windows/win32/slide.h"
#include "ui/windows/win32/window.h"

// Where a window opens unless it has a saved placement, what it shows, and how it appears.
struct KivUiWindowSettings {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  CefString url;
  KivUiAppearance appearance;
};

// A named top-level window without a frame, filled by one browser. The dispatcher makes, opens and closes it on the
// window thread. It stays hidden until its page has loaded.
class KivUiBrowserWindow final : public KivBasRefObject, public KivUiWin32Window, private KivUiCefHandlerListener {
 public:
  ~KivUiBrowserWindow() override;

  KivBasResult Init(KivBasStringView name);
  // False when the window or its browser cannot be created. A window that is open stays as it is.
  bool Open(const KivUiWindowSettings& settings);
  void NotifyClosed();
  // The window is closing because its browser died or could not load the start page.
  bool browser_failed() const { return browser_failed_; }

  // Any thread may call these. Without a browser they give BAS_E_INVALID_DATA.
  KivBasResult Navigate(KivBasStringView url);
  KivBasResult SendToPage(KivBasStringView name, KivBasStringView json);

  // And these.
  KivBasResult Subscribe(KivUiWindowEventSink& sink, KivUiSubscription& token);
  void Show(int command) { ShowWindowAsync(handle(), command); }
  void Enable(bool enable) { EnableWindow(handle(), enable); }

 private:
  void FillWindowClass(WNDCLASSEXW& window_class) override;
  void FillCreateParams(CREATESTRUCTW& params) override;
  LRESULT WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
  bool OnCreate(CREATESTRUCTW&) override;
  bool OnEraseBackground(HDC) override { return true; }
  bool OnDestroy() override;
  bool OnTimer(UINT_PTR id) override;
  bool OnSize(UINT type, int, int) override;

  KivBasResult OnMessage(KivBasStringView name, KivBasStringView argument, KivBasResult refusal) override;
  KivBasResult GetResource(KivBasStringView url, KivBasStream& out, KivBasStringBuffer mime_type) override;
  KivBasResult OnPopupCreated(HWND popup) override;
  void OnBrowserCreated() override { (void)browser_created_.Set(); }
  void OnBrowserFailed() override;

  KivBasResult Unsubscribe(KivUiWindowEventSink& sink) { return subscribers_.Remove(sink); }
  KivBasResult CreateBrowser();
  CefRefPtr<KivUiCefHandler> Handler();
  CefRefPtr<CefBrowser> MainBrowser();
  HWND BrowserWindow();
  void CloseBrowsers(bool force);
  HICON LoadWindowIcon(uint32_t id);
  void StartSlideIn();
  void MoveAlongSlide(HWND insert_after, UINT flags);

  KivUiListenerList<KivUiWindowEventSink> subscribers_;
  const KivNamedLogger logger_{L".CHROMIUMWND"};
  KivBasString name_;
  KivUiWindowSettings settings_;
  KivUiWin32Rect slide_;
  HICON large_icon_ = nullptr;
  HICON small_icon_ = nullptr;
  KivBasEvent browser_created_;
  std::atomic<bool> browser_failed_ = false;

  KivBasCriticalSection handler_lock_;
  CefRefPtr<KivUiCefHandler> handler_;
  KivUiSubscription handler_token_;
};
