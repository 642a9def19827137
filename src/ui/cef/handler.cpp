#include "ui/cef/handler.h"

#include <ole2.h>

#include "cef/task.h"
#include "log/trace_failure.h"
#include "log/url_secrets.h"
#include "settings.h"
#include "ui/cef/page_commands.h"
#include "ui/cef/values.h"
#include "ui/windows/stream_read_handler.h"
#include "ui/windows/win32/desktop.h"
#include "ui/windows/win32/placement.h"
#include "ui/windows/window_thread.h"

namespace {

constexpr RECT kDefaultPopupRect{150, 150, 650, 450};

class CloseTask final : public CefRefCounted<CefTask> {
 public:
  CloseTask(KivUiCefHandler* handler, bool force) : handler_(handler), force_(force) {}
  void Execute() override { handler_->CloseAllBrowsers(force_); }

 private:
  const CefRefPtr<KivUiCefHandler> handler_;
  const bool force_;
};

HWND WindowOf(CefBrowser& browser) {
  const CefRefPtr<CefBrowserHost> host = browser.GetHost();
  return host ? host->GetWindowHandle() : nullptr;
}

}  // namespace

KivBasResult KivUiCefHandler::AddListener(KivUiCefHandlerListener& listener, KivUiSubscription& token) {
  KIV_TRY(listeners_.Add(listener));
  return KivUiMakeToken(*this, &KivUiCefHandler::RemoveListener, listener, token);
}

CefRefPtr<CefBrowser> KivUiCefHandler::GetMainBrowser() {
  const KivBasCsGuard guard(browsers_lock_);
  return main_browser_;
}

KivBasResult KivUiCefHandler::SendToPage(KivBasStringView name, KivBasStringView json) {
  const CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(name);
  if (!message || !message->GetArgumentList()->SetString(0, json)) return BAS_E_OUTOFMEMORY;
  if (const CefRefPtr<CefBrowser> main = GetMainBrowser()) main->SendProcessMessage(PID_RENDERER, message);
  Browsers popups;
  KIV_TRY(CopyPopups(popups));
  for (const auto& popup : popups) popup->SendProcessMessage(PID_RENDERER, message);
  return BAS_OK;
}

void KivUiCefHandler::CloseAllBrowsers(bool force) {
  if (!CefCurrentlyOn(TID_UI)) {
    if (const CefRefPtr<CefTask> task = new (std::nothrow) CloseTask(this, force)) CefPostTask(TID_UI, task);
    return;
  }
  Browsers popups;
  KIV_TRACE_IF_FAILED(logger_, kError, CopyPopups(popups));
  for (const auto& popup : popups) popup->GetHost()->CloseBrowser(force);
  if (const CefRefPtr<CefBrowser> main = GetMainBrowser()) main->GetHost()->CloseBrowser(force);
}

bool KivUiCefHandler::OnProcessMessageReceived(const CefRefPtr<CefBrowser>& browser, CefProcessId,
                                               const CefRefPtr<CefProcessMessage>& message) {
  const CefRefPtr<CefListValue> arguments = message->GetArgumentList();
  const KivUiPageMessage received{browser,      message->GetName(),        arguments, TopWindowOf(*browser),
                                  host_window_, KivUiRefusalOf(*arguments)};
  if (KivUiRunImmediateCommand(received)) return true;
  Task task;
  if (Failed(task.MakeShared()) || Failed(KivUiFillTask(received, *task))) return false;
  // Only this thread adds to the count, so no other call can take the room between the check and the addition. A
  // refused call takes no time, and so is answered here.
  const uint64_t weight = KivUiWeightOf(*task);
  if (waiting_ + weight > kSettingPageWaitingCharactersLimit) {
    KIV_TRACE_ERROR(logger_, BAS_E_STREAM_TOO_LARGE, task->name.c_str(), waiting_.load());
    task->refusal = BAS_E_STREAM_TOO_LARGE;
    task->argument.Clear();
    (void)RunTask(*task, 0);
    return true;
  }
  task->weight = weight;
  waiting_ += weight;
  if (Succeeded(QueueTask(task))) return true;
  Unweigh(*task);
  return false;
}

bool KivUiCefHandler::OnBeforePopup(const CefRefPtr<CefBrowser>&, const CefRefPtr<CefFrame>&, const CefString&,
                                    const CefString& target_frame_name, CefWindowInfo& window_info) {
  WINDOWPLACEMENT saved{};
  const bool known = Succeeded(KivUiWindowPlacement().Load(target_frame_name, saved));
  const RECT& rect = known ? saved.rcNormalPosition : kDefaultPopupRect;
  window_info.style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  window_info.x = rect.left;
  window_info.y = rect.top;
  window_info.width = rect.right - rect.left;
  window_info.height = rect.bottom - rect.top;
  return false;
}

void KivUiCefHandler::OnAfterCreated(const CefRefPtr<CefBrowser>& browser) {
  const HWND window = WindowOf(*browser);
  if (const HWND child = GetWindow(window, GW_CHILD)) RevokeDragDrop(child);

  KivBasCsGuard guard(browsers_lock_);
  if (browser->IsPopup()) {
    KIV_TRACE_IF_FAILED(logger_, kError, popups_.PushBack(browser));
  } else if (!main_browser_) {
    main_browser_ = browser;
    main_browser_id_ = browser->GetIdentifier();
  }
  guard.Leave();

  if (browser->IsPopup()) listeners_.AnyAccepts([window](auto& listener) { return listener.OnPopupCreated(window); });
  listeners_.ForEach([](auto& listener) { listener.OnBrowserCreated(); });
}

bool KivUiCefHandler::DoClose(const CefRefPtr<CefBrowser>& browser) {
  if (IsMainBrowser(*browser)) {
    browser->GetHost()->ParentWindowWillClose();
    closing_ = true;
    // Before the dialogs free their threads, which would take the waiting tasks.
    Close();
    dialogs_.CancelAll();
  }
  return !browser->IsPopup();
}

void KivUiCefHandler::OnBeforeClose(const CefRefPtr<CefBrowser>& browser) {
  if (browser->IsPopup() && !appearance_.announce) {
    if (const CefString name = browser->GetMainFrame()->GetName(); !name.empty())
      KIV_TRACE_IF_FAILED(logger_, kError, KivUiWindowPlacement().Save(WindowOf(*browser), name));
  }
  const KivBasCsGuard guard(browsers_lock_);
  if (IsMainBrowser(*browser)) main_browser_ = nullptr;
  popups_.EraseIf([&](const auto& popup) { return popup->IsSame(browser); });
}

CefRefPtr<CefResourceHandler> KivUiCefHandler::GetResourceHandler(const CefRefPtr<CefBrowser>&,
                                                                  const CefRefPtr<CefFrame>&,
                                                                  const CefRefPtr<CefRequest>& request) {
  const CefString url = request->GetURL();
  if (!KivBasStringView(url).StartsWith(kSettingPageOrigin)) return nullptr;
  const CefRefPtr<KivUiStreamReadHandler> reader = new (std::nothrow) KivUiStreamReadHandler;
  KivBasString mime_type;
  const auto serves = [&](auto& listener) { return listener.GetResource(url, reader->stream(), mime_type); };
  if (!reader || !listeners_.AnyAccepts(serves) || reader->Seek(0, SEEK_SET) != 0) return nullptr;
  return new (std::nothrow) CefStreamResourceHandler(mime_type, reader);
}

void KivUiCefHandler::OnLoadEnd(const CefRefPtr<CefBrowser>& browser, const CefRefPtr<CefFrame>& frame, int) {
  if (!browser || !frame->IsMain()) return;
  if (browser->IsPopup()) {
    ShowWindow(WindowOf(*browser), SW_SHOWNORMAL);
    return;
  }
  start_page_loaded_ = true;
  if (appearance_.announce) {
    PostMessageW(host_window_, kUiStartSlideIn, 0, 0);
  } else {
    ShowWindow(host_window_, appearance_.show_command);
    KivUiBringToFront(host_window_);
    // This thread owns the browser's child window, which gets keys only while it shares the host window's input. Under
    // Wine, the call above has ended that sharing along with its own.
    AttachThreadInput(GetCurrentThreadId(), GetWindowThreadProcessId(host_window_, nullptr), TRUE);
  }
}

void KivUiCefHandler::OnLoadError(const CefRefPtr<CefBrowser>& browser, const CefRefPtr<CefFrame>& frame,
                                  CefErrorCode code, const CefString& error_text, const CefString& failed_url) {
  KIV_TRACE_ERROR(logger_, int32_t{code}, error_text.c_str(), KivLogUrl(failed_url.c_str()));
  if (!start_page_loaded_ && IsMainBrowser(*browser) && frame->IsMain() && code != ERR_ABORTED) ReportFailure();
}

void KivUiCefHandler::OnRenderProcessTerminated(const CefRefPtr<CefBrowser>& browser, CefTerminationStatus status) {
  KIV_TRACE_ERROR(logger_, int32_t{status});
  if (!browser->IsPopup()) ReportFailure();
}

void KivUiCefHandler::OnTitleChange(const CefRefPtr<CefBrowser>& browser, const CefString& title) {
  SetWindowTextW(TopWindowOf(*browser), title.c_str());
}

// The call counts until it has run, so that those that the engine or a dialog holds count with those that wait.
KivBasResult KivUiCefHandler::RunTask(KivUiCefHandlerTask& task, uint32_t) {
  KivBasResult result = KivUiRunBuiltInCommand(task, dialogs_);
  if (result == BAS_E_NOT_FOUND) {
    listeners_.ForEach([&](auto& listener) { return listener.OnMessage(task.name, task.argument, task.refusal); });
    result = BAS_OK;
  }
  Unweigh(task);
  return result;
}

void KivUiCefHandler::Unweigh(KivUiCefHandlerTask& task) { waiting_ -= std::exchange(task.weight, 0); }

KivBasResult KivUiCefHandler::CopyPopups(Browsers& popups) {
  const KivBasCsGuard guard(browsers_lock_);
  return popups.Assign(popups_);
}

HWND KivUiCefHandler::TopWindowOf(CefBrowser& browser) const {
  return browser.IsPopup() ? WindowOf(browser) : host_window_;
}

void KivUiCefHandler::ReportFailure() {
  listeners_.ForEach([](auto& listener) { listener.OnBrowserFailed(); });
}
