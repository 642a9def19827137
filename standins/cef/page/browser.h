#pragma once

#include <atomic>
#include <map>
#include <mutex>

#include "cef/client.h"
#include "page/input_queue.h"
#include "page/screencast.h"
#include "page/session.h"
#include "window/view.h"

class Runtime;

// One page of the browser program, the window that shows it, and the client that hears of it. The operations of the
// public interfaces are for any thread; all others belong to the UI thread, except where said.
class Browser final : public CefRefCounted<CefBrowser, CefBrowserHost>, private View::Owner {
 public:
  enum class Role { kMain, kPopup };

  struct PopupRequest {
    std::string url;
    std::string name;
    CefWindowInfo window_info;
  };

  Browser(std::shared_ptr<Runtime> runtime, CefRefPtr<CefClient> client, std::string origin, Role role);

  CefRefPtr<CefBrowserHost> GetHost() override { return this; }
  CefRefPtr<CefFrame> GetMainFrame() override;
  int GetIdentifier() override { return id_; }
  bool IsSame(const CefRefPtr<CefBrowser>& other) override { return other && other->GetIdentifier() == id_; }
  bool IsPopup() override { return role_ == Role::kPopup; }
  bool SendProcessMessage(CefProcessId target, const CefRefPtr<CefProcessMessage>& message) override;

  CefWindowHandle GetWindowHandle() override { return window_; }
  void CloseBrowser(bool force) override;
  void ParentWindowWillClose() override;

  // Any thread.
  Runtime& runtime() const { return *runtime_; }
  const std::string& origin() const { return origin_; }
  bool closed() const { return closed_; }

  const CefRefPtr<CefClient>& client() const { return client_; }
  const std::string& target() const { return target_; }
  std::string session() const { return session_.id(); }

  // The steps of creation, in their order.
  void AdoptRequest(const PopupRequest& request);
  bool OpenWindow(const CefWindowInfo& window_info);
  void SetTarget(std::string target);
  void Attach(const std::string& session);

  bool HasFrame(const std::string& frame_id) const { return frame_id == target_ || frame_names_.contains(frame_id); }
  CefRefPtr<CefFrame> FrameWithId(const std::string& frame_id);
  // An empty id is the main frame's.
  void Navigate(const std::string& frame_id, const std::string& url);

  // Puts the window that the page last tried to open to the client. Nothing when it is refused.
  std::optional<PopupRequest> AskForPopup();

  void OnEvent(const Connection::Event& event);

  // The ways to end: the page has died, it has closed itself, or we close it. The caller holds a reference.
  void OnTerminated(CefTerminationStatus status);
  void OnPageGone();
  void Close();

 private:
  void OnResized() override { screencast_.FollowViewSize(); }
  void OnInput(InputEvent event) override { input_.Push(std::move(event)); }
  void OnContextMenu() override;
  void OnCloseRequested() override { CloseBrowser(false); }
  void OnWindowLost() override;

  void OnFrameAttached(const Json& params);
  void OnFrameDetached(const Json& params);
  void OnFrameNavigated(const Json& params);
  void OnFrameStartedNavigating(const Json& params);
  void OnFrameStoppedLoading(const Json& params);
  void OnLoaded(const Json& params);
  void OnScreencastFrame(const Json& params) { screencast_.OnFrame(params); }
  void OnWindowOpen(const Json& params);
  void OnDialog(const Json& params);
  void OnContextCreated(const Json& params);
  void OnContextDestroyed(const Json& params);
  void OnContextsCleared(const Json& params);
  void OnBindingCalled(const Json& params);
  void OnException(const Json& params);
  void OnCrashed(const Json& params);

  void ReportLoadError(const std::string& frame_id, CefErrorCode code, const std::string& text, const std::string& url);
  void SetMainFrameName(std::string name);
  void TryToClose();
  // Null unless the view is a child window.
  HWND TopLevelParent() const;
  // Runs the task on the UI thread, unless the browser has closed by then.
  bool PostWhileOpen(std::function<void()> task);

  const std::shared_ptr<Runtime> runtime_;
  const int id_;
  const std::string origin_;
  const Role role_;
  std::atomic<HWND> window_ = nullptr;
  std::atomic<bool> closed_ = false;
  std::mutex name_mutex_;
  std::string main_frame_name_;

  CefRefPtr<CefClient> client_;
  std::string target_;  // Also the id of the main frame.
  Session session_;
  View view_{*this};
  InputQueue input_{session_, view_};
  Screencast screencast_;

  std::map<std::string, std::string> frame_names_;  // Of the inner frames, by id.
  std::optional<int> main_context_;
  PopupRequest next_popup_;
  std::string first_url_;
  bool prepared_ = false;      // The page has our script, so it may leave its blank start.
  bool reports_load_ = false;  // The top document is neither that start nor an error page.
  bool parent_told_ = false;
};
