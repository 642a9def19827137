#pragma once

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "cef/client.h"
#include "process/connection.h"

class Browser;
class Runtime;

// The open browsers. It matches them with the pages that the browser program reports, and hands each its events.
// UI thread, except where said.
class BrowserList final : public Connection::Listener {
 public:
  explicit BrowserList(Runtime& runtime);
  ~BrowserList();

  // Any thread: asks the browser program for what we need to hear of.
  void Start();
  // Any thread: see CefBrowserHost::CreateBrowser.
  bool QueueCreation(const CefWindowInfo& window_info, const CefRefPtr<CefClient>& client, const CefString& url);

  void Remove(const Browser& browser);
  // No browser is created after this.
  void CloseAll();

  // The browser that has the frame, or else one whose synthetic origin is asked for: workers have no frame we know.
  CefRefPtr<Browser> FindForRequest(const std::string& frame_id, const std::string& origin) const;
  // Also true of browsers that have closed, whose last requests may come late.
  bool IsSyntheticOrigin(const std::string& origin) const;

  void OnEvent(const Connection::Event& event) override;
  void OnDisconnected() override;
  void OnMessageLost() override;

 private:
  void Create(const CefWindowInfo& window_info, const CefRefPtr<CefClient>& client, const std::string& url);
  void OnTargetCreated(const CefRefPtr<Browser>& browser, const Json& result);
  void OnTargetAttached(const std::string& session, const Json& target);
  void CreatePopup(const CefRefPtr<Browser>& opener, const std::string& session, const std::string& target);
  void GiveUp(std::string_view reason);

  template <typename Predicate>
  CefRefPtr<Browser> Find(Predicate matches) const;

  Runtime& runtime_;
  std::vector<CefRefPtr<Browser>> browsers_;
  std::vector<std::string> origins_;
  // Target to session. A page is reported before the command that made it is answered.
  std::map<std::string, std::string> unclaimed_;
  bool answered_ = false;
  bool shutting_down_ = false;
  std::atomic<bool> lost_ = false;
};
