#include "ui/windows/browser_window.h"

#include "base/native/os_info.h"
#include "log/trace_failure.h"
#include "log/url_secrets.h"
#include "settings.h"
#include "ui/windows/named_window.h"
#include "ui/windows/win32/placement.h"

namespace {

constexpr uint32_t kBrowserCreationWaitMs = 2000;
constexpr UINT_PTR kSlideTimer = 105;
constexpr UINT kSlidePeriodMs = 30;
constexpr UINT kQuietly = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;

// A window without a frame would otherwise cover the taskbar.
void MaximizeToWorkArea(HWND window, MINMAXINFO& limits) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) return;
  const RECT& work = monitor.rcWork;
  limits.ptMaxPosition = {work.left - monitor.rcMonitor.left, work.top - monitor.rcMonitor.top};
  limits.ptMaxSize = {work.right - work.left, work.bottom - work.top};
}

void Redraw(HWND window) {
  RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
}

}  // namespace

KivUiBrowserWindow::~KivUiBrowserWindow() {
  handler_token_.Reset();
  handler_ = nullptr;
  for (const HICON icon : {large_icon_, small_icon_}) {
    if (icon) DestroyIcon(icon);
  }
}

KivBasResult KivUiBrowserWindow::Init(KivBasStringView name) {
  KIV_TRY(subscribers_.Init());
  KIV_TRY(browser_created_.Create(KivBasEventReset::kManual));
  return name_.Assign(name);
}

bool KivUiBrowserWindow::Open(const KivUiWindowSettings& settings) {
  if (handle()) return true;
  settings_ = settings;
  return Create(nullptr) != nullptr;
}

void KivUiBrowserWindow::NotifyClosed() {
  subscribers_.ForEach([this](auto& sink) { return sink.OnClosed(name_); });
}

KivBasResult KivUiBrowserWindow::Navigate(KivBasStringView url) {
  const CefRefPtr<CefBrowser> browser = MainBrowser();
  const CefRefPtr<CefFrame> frame = browser ? browser->GetMainFrame() : nullptr;
  if (!frame) return BAS_E_INVALID_DATA;
  frame->LoadURL(url);
  return BAS_OK;
}

KivBasResult KivUiBrowserWindow::SendToPage(KivBasStringView name, KivBasStringView json) {
  const CefRefPtr<KivUiCefHandler> handler = Handler();
  return handler ? handler->SendToPage(name, json) : BAS_E_INVALID_DATA;
}

KivBasResult KivUiBrowserWindow::Subscribe(KivUiWindowEventSink& sink, KivUiSubscription& token) {
  KIV_TRY(subscribers_.Add(sink));
  return KivUiMakeToken(*this, &KivUiBrowserWindow::Unsubscribe, sink, token);
}

void KivUiBrowserWindow::FillWindowClass(WNDCLASSEXW& window_class) {
  KivUiWin32Window::FillWindowClass(window_class);
  if (!large_icon_) large_icon_ = LoadWindowIcon(kUiLargeIconId);
  if (!small_icon_) small_icon_ = LoadWindowIcon(kUiSmallIconId);
  window_class.hIcon = large_icon_;
  window_class.hIconSm = small_icon_;
}

void KivUiBrowserWindow::FillCreateParams(CREATESTRUCTW& params) {
  params.style = static_cast<LONG>(WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU);
  params.dwExStyle = settings_.appearance.announce ? WS_EX_TOOLWINDOW : 0;
  params.x = params.y = CW_USEDEFAULT;
  params.cx = params.cy = 1;
}

LRESULT KivUiBrowserWindow::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SETFOCUS:
      if (const HWND child = BrowserWindow()) PostMessageW(child, WM_SETFOCUS, wparam, 0);
      return 0;
    case WM_CLOSE:
      CloseBrowsers(false);
      KIV_TRACE_IF_FAILED(logger_, kError, KivUiSendAboutWindow(kUiCloseNamedWindow, name_, KivUiDelivery::kPost));
      return 0;
    case WM_GETMINMAXINFO:
      MaximizeToWorkArea(window, *reinterpret_cast<MINMAXINFO*>(lparam));
      return 0;
    case kUiCloseBrowsers:
      (void)browser_created_.Wait(kBrowserCreationWaitMs);
      CloseBrowsers(true);
      return 0;
    case kUiStartSlideIn:
      StartSlideIn();
      return 0;
    default:
      return DispatchMessage(window, message, wparam, lparam);
  }
}

bool KivUiBrowserWindow::OnCreate(CREATESTRUCTW&) {
  (void)browser_created_.Reset();
  browser_failed_ = false;
  if (Failed(KivUiWindowPlacement().Restore(handle(), name_)))
    SetWindowPos(handle(), nullptr, settings_.x, settings_.y, settings_.width, settings_.height, kQuietly);
  const KivBasResult result = CreateBrowser();
  KIV_TRACE_IF_FAILED(logger_, kError, result);
  return Succeeded(result);
}

bool KivUiBrowserWindow::OnDestroy() {
  KillTimer(handle(), kSlideTimer);
  KIV_TRACE_IF_FAILED(logger_, kError, KivUiWindowPlacement().Save(handle(), name_));
  return true;
}

bool KivUiBrowserWindow::OnTimer(UINT_PTR id) {
  if (id != kSlideTimer) return true;
  KillTimer(handle(), kSlideTimer);
  if (!slide_.Step()) {
    SetWindowRgn(handle(), nullptr, FALSE);
    Redraw(handle());
    return true;
  }
  MoveAlongSlide(nullptr, kQuietly);
  if (!KivBasIsWindowsVistaOrLater()) Redraw(handle());
  SetTimer(handle(), kSlideTimer, kSlidePeriodMs, nullptr);
  return true;
}

bool KivUiBrowserWindow::OnSize(UINT type, int, int) {
  const HWND child = BrowserWindow();
  if (RECT client{}; type != SIZE_MINIMIZED && child && GetClientRect(handle(), &client)) {
    EndDeferWindowPos(
        DeferWindowPos(BeginDeferWindowPos(1), child, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER));
  }
  return true;
}

KivBasResult KivUiBrowserWindow::OnMessage(KivBasStringView name, KivBasStringView argument, KivBasResult refusal) {
  subscribers_.ForEach([&](auto& sink) { return sink.OnMessage(name_, name, argument, refusal); });
  return BAS_OK;
}

KivBasResult KivUiBrowserWindow::GetResource(KivBasStringView url, KivBasStream& out, KivBasStringBuffer mime_type) {
  KivBasResult result = BAS_E_INVALID_DATA;
  subscribers_.AnyAccepts([&](auto& sink) {
    result = sink.GetResource(name_, url, out, mime_type);
    KIV_TRACE_IF_FAILED(logger_, kError, result, KivLogUrl(url));
    return result;
  });
  return result;
}

KivBasResult KivUiBrowserWindow::OnPopupCreated(HWND popup) {
  SendMessageW(popup, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large_icon_));
  SendMessageW(popup, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_));
  return BAS_OK;
}

// Nobody could close a window that is hidden or has lost its page.
void KivUiBrowserWindow::OnBrowserFailed() {
  browser_failed_ = true;
  if (const HWND window = handle()) PostMessageW(window, WM_CLOSE, 0, 0);
}

KivBasResult KivUiBrowserWindow::CreateBrowser() {
  CefRefPtr<KivUiCefHandler> handler = new (std::nothrow) KivUiCefHandler(handle(), settings_.appearance);
  if (!handler) return BAS_E_OUTOFMEMORY;
  KIV_TRY(handler->Init());
  KIV_TRY(handler->Start());
  KIV_TRY(handler->AddListener(*this, handler_token_));
  // An earlier handler is released outside the lock, since that waits for its tasks.
  const CefRefPtr<KivUiCefHandler> earlier = Handler();
  {
    const KivBasCsGuard guard(handler_lock_);
    handler_ = handler;
  }

  RECT client{};
  GetClientRect(handle(), &client);
  const CefWindowInfo window_info{.style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP,
                                  .width = client.right,
                                  .height = client.bottom,
                                  .parent_window = handle(),
                                  .transparent_painting = true};
  if (!CefBrowserHost::CreateBrowser(window_info, handler, settings_.url, {.plugins = STATE_DISABLED}))
    return BAS_E_NOT_INITIALIZED;
  if (!CefAddCrossOriginWhitelistEntry(kSettingPageOrigin, L"http", L"", true)) KIV_TRACE_ERROR(logger_);
  return BAS_OK;
}

CefRefPtr<KivUiCefHandler> KivUiBrowserWindow::Handler() {
  const KivBasCsGuard guard(handler_lock_);
  return handler_;
}

CefRefPtr<CefBrowser> KivUiBrowserWindow::MainBrowser() {
  const CefRefPtr<KivUiCefHandler> handler = Handler();
  return handler ? handler->GetMainBrowser() : nullptr;
}

HWND KivUiBrowserWindow::BrowserWindow() {
  const CefRefPtr<CefBrowser> browser = MainBrowser();
  return browser ? browser->GetHost()->GetWindowHandle() : nullptr;
}

void KivUiBrowserWindow::CloseBrowsers(bool force) {
  if (!handler_ || handler_->is_closing()) return;
  if (!handler_->GetMainBrowser()) KIV_TRACE_ERROR(logger_, name_);
  handler_->CloseAllBrowsers(force);
}

HICON KivUiBrowserWindow::LoadWindowIcon(uint32_t id) {
  HICON icon = nullptr;
  if (!subscribers_.AnyAccepts([&](auto& sink) { return sink.GetIcon(name_, id, icon); }))
    icon = KivUiLoadIcon(KivUiModuleInstance(), id);
  if (!icon) KIV_TRACE_ERROR(logger_, id);
  return icon;
}

void KivUiBrowserWindow::StartSlideIn() {
  RECT target{};
  GetWindowRect(handle(), &target);
  slide_.Init(target, KivUiDesktop::Current().TaskbarSide());
  if (slide_.Step()) {
    MoveAlongSlide(HWND_TOPMOST, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    Redraw(handle());
  }
  SetTimer(handle(), kSlideTimer, kSlidePeriodMs, nullptr);
}

void KivUiBrowserWindow::MoveAlongSlide(HWND insert_after, UINT flags) {
  const RECT& rect = slide_.current();
  SetWindowPos(handle(), insert_after, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, flags);
  RECT visible = slide_.Visible();
  // Given two points, the system keeps left and right in order also for a mirrored window.
  MapWindowPoints(HWND_DESKTOP, handle(), reinterpret_cast<POINT*>(&visible), 2);
  SetWindowRgn(handle(), CreateRectRgnIndirect(&visible), FALSE);
}
