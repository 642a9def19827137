#include "page/browser.h"

#include <new>

#include "objects/process_message.h"
#include "page/page_script.h"
#include "page/runtime.h"
#include "support/text.h"

namespace {

constexpr std::string_view kBlankUrl = "about:blank";

constexpr CefWindowInfo kPopupWindow = {.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                        .x = CW_USEDEFAULT,
                                        .y = CW_USEDEFAULT,
                                        .width = CW_USEDEFAULT,
                                        .height = CW_USEDEFAULT};

std::atomic<int> last_browser_id = 0;

// A frame as it was when it was asked for.
class Frame final : public CefRefCounted<CefFrame> {
 public:
  Frame(CefRefPtr<Browser> browser, std::string inner_id, const std::string& name)
      : browser_(std::move(browser)), inner_id_(std::move(inner_id)), name_(ToWide(name)) {}

  bool IsMain() override { return inner_id_.empty(); }
  CefString GetName() override { return name_; }
  void LoadURL(const CefString& url) override {
    browser_->runtime().ui.Post(
        [browser = browser_, id = inner_id_, address = ToUtf8(url)] { browser->Navigate(id, address); });
  }

 private:
  const CefRefPtr<Browser> browser_;
  const std::string inner_id_;
  const CefString name_;
};

class EmptyMenu final : public CefRefCounted<CefMenuModel> {
 public:
  bool Clear() override { return true; }
};

}  // namespace

Browser::Browser(std::shared_ptr<Runtime> runtime, CefRefPtr<CefClient> client, std::string origin, Role role)
    : runtime_(std::move(runtime)),
      id_(++last_browser_id),
      origin_(std::move(origin)),
      role_(role),
      client_(std::move(client)),
      session_(runtime_->connection),
      screencast_(session_, view_, runtime_->ui) {}

CefRefPtr<CefFrame> Browser::GetMainFrame() {
  const std::lock_guard lock(name_mutex_);
  return new Frame(this, {}, main_frame_name_);
}

CefRefPtr<CefFrame> Browser::FrameWithId(const std::string& frame_id) {
  if (frame_id == target_) return GetMainFrame();
  const auto known = frame_names_.find(frame_id);
  return new Frame(this, frame_id, known == frame_names_.end() ? std::string() : known->second);
}

void Browser::SetMainFrameName(std::string name) {
  const std::lock_guard lock(name_mutex_);
  main_frame_name_ = std::move(name);
}

// A message that cannot be copied is not sent, as the caller hears; no exception goes back to its module.
bool Browser::SendProcessMessage(CefProcessId target, const CefRefPtr<CefProcessMessage>& message) {
  if (!message || closed_) return false;
  try {
    if (target == PID_RENDERER) return runtime_->bridge.QueueMessage(this, CopyOf(*message));
    return PostWhileOpen(
        [this, copy = CopyOf(*message)] { client_->OnProcessMessageReceived(this, PID_RENDERER, copy); });
  } catch (const std::bad_alloc&) {
    runtime_->log.Write("A process message was too large to send.");
    return false;
  }
}

bool Browser::PostWhileOpen(std::function<void()> task) {
  return runtime_->ui.Post([self = CefRefPtr<Browser>(this), task = std::move(task)] {
    if (!self->closed_) task();
  });
}

void Browser::AdoptRequest(const PopupRequest& request) {
  first_url_ = request.url;
  SetMainFrameName(request.name);
}

bool Browser::OpenWindow(const CefWindowInfo& window_info) {
  if (!view_.Create(window_info)) {
    runtime_->log.Write("The page's window could not be created.");
    return false;
  }
  window_ = view_.window();
  if (const auto handler = client_->GetLifeSpanHandler()) handler->OnAfterCreated(this);
  return true;
}

void Browser::SetTarget(std::string target) {
  target_ = std::move(target);
  if (closed_) runtime_->connection.Send(Connection::kNoSession, "Target.closeTarget", {{"targetId", target_}});
}

// A popup may have no process yet that could answer, so it is let go without waiting for any reply.
void Browser::Attach(const std::string& session) {
  if (closed_) return;
  session_.Attach(session);
  session_.Send("Inspector.enable");
  session_.Send("Page.enable");
  session_.Send("Runtime.enable");
  session_.Send("Runtime.addBinding", {{"name", kBindingName}});
  session_.Send("Emulation.setFocusEmulationEnabled", {{"enabled", true}});
  screencast_.FollowViewSize();
  session_.Send("Page.addScriptToEvaluateOnNewDocument",
                {{"source", MakePageScript(*runtime_, origin_)}, {"runImmediately", true}}, [this](const Json&) {
                  prepared_ = true;
                  if (role_ == Role::kMain) {
                    Navigate({}, first_url_);
                  } else if (first_url_ == kBlankUrl) {
                    reports_load_ = true;  // Its opener writes into it; it loads nothing.
                    screencast_.Start();
                    OnLoaded({});
                  }
                });
  session_.Send("Runtime.runIfWaitingForDebugger");
}

void Browser::Navigate(const std::string& frame_id, const std::string& url) {
  if (frame_id.empty() && !prepared_ && role_ == Role::kMain) {
    first_url_ = url;
    return;
  }
  const std::string frame = frame_id.empty() ? target_ : frame_id;
  session_.Send("Page.navigate", {{"url", url}, {"frameId", frame}}, [this, frame, url](const Json& result) {
    // Any other failure shows an error page, and is reported with that.
    if (result.is_null()) return ReportLoadError(frame, ERR_FAILED, "net::ERR_INVALID_URL", url);
    if (result.value("errorText", "") == "net::ERR_ABORTED")
      ReportLoadError(frame, ERR_ABORTED, "net::ERR_ABORTED", url);
  });
}

std::optional<Browser::PopupRequest> Browser::AskForPopup() {
  PopupRequest request = std::exchange(next_popup_, {});
  request.window_info = kPopupWindow;
  const auto handler = client_->GetLifeSpanHandler();
  if (handler &&
      handler->OnBeforePopup(this, GetMainFrame(), ToWide(request.url), ToWide(request.name), request.window_info))
    return std::nullopt;
  return request;
}

void Browser::OnContextMenu() {
  PostWhileOpen([this] {
    if (const auto handler = client_->GetContextMenuHandler())
      handler->OnBeforeContextMenu(this, GetMainFrame(), new EmptyMenu);
  });
}

void Browser::CloseBrowser(bool /*force*/) {
  PostWhileOpen([this] { TryToClose(); });
}

void Browser::ParentWindowWillClose() {
  PostWhileOpen([this] { screencast_.Freeze(); });
}

// A parent may answer WM_CLOSE by closing the browser again, so it is told only once.
void Browser::TryToClose() {
  const auto handler = client_->GetLifeSpanHandler();
  if (parent_told_ || (handler && handler->DoClose(this))) return;
  HWND parent = TopLevelParent();
  if (!parent) return Close();
  parent_told_ = true;
  PostMessageW(parent, WM_CLOSE, 0, 0);
}

HWND Browser::TopLevelParent() const {
  HWND root = view_.window() ? GetAncestor(view_.window(), GA_ROOT) : nullptr;
  return root == view_.window() ? nullptr : root;
}

// The parent's thread is waiting inside DestroyWindow, so the client is not called from here.
void Browser::OnWindowLost() {
  PostWhileOpen([this] { Close(); });
}

void Browser::OnTerminated(CefTerminationStatus status) {
  if (closed_) return;
  if (const auto handler = client_->GetLoadHandler()) handler->OnRenderProcessTerminated(this, status);
  OnPageGone();
}

void Browser::OnPageGone() {
  HWND parent = TopLevelParent();
  Close();
  if (parent) PostMessageW(parent, WM_CLOSE, 0, 0);
}

void Browser::Close() {
  if (closed_.exchange(true)) return;
  runtime_->browsers.Remove(*this);
  runtime_->bridge.QueueRelease(this, std::nullopt);
  std::vector<std::string> frames{target_};
  for (const auto& [id, name] : frame_names_) frames.push_back(id);
  runtime_->bridge.QueueFarewell(std::move(frames));
  screencast_.Freeze();
  session_.Detach();
  if (!target_.empty())
    runtime_->connection.Send(Connection::kNoSession, "Target.closeTarget", {{"targetId", target_}});

  if (const auto handler = client_->GetLifeSpanHandler()) handler->OnBeforeClose(this);
  window_ = nullptr;
  view_.Destroy();
  client_ = nullptr;
}
