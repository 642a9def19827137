#include "page/browser_list.h"

#include "page/browser.h"
#include "page/runtime.h"
#include "support/text.h"
#include "support/url.h"

namespace {

// A browser whose policy forbids remote control starts and then says nothing.
constexpr std::chrono::seconds kFirstAnswerLimit{90};

}  // namespace

BrowserList::BrowserList(Runtime& runtime) : runtime_(runtime) {}
BrowserList::~BrowserList() = default;

template <typename Predicate>
CefRefPtr<Browser> BrowserList::Find(Predicate matches) const {
  const auto found = std::ranges::find_if(browsers_, [&](const auto& browser) { return matches(*browser); });
  return found == browsers_.end() ? nullptr : *found;
}

// Requests are intercepted for the whole program, so that none escapes from a worker or a frame in another process.
// New pages wait for us, so that a popup has our script before it has its own.
void BrowserList::Start() {
  Connection& connection = runtime_.connection;
  connection.Send(Connection::kNoSession, "Fetch.enable");
  connection.Send(Connection::kNoSession, "Browser.setDownloadBehavior", {{"behavior", "deny"}});
  connection.Send(Connection::kNoSession, "Target.setAutoAttach",
                  {{"autoAttach", true},
                   {"waitForDebuggerOnStart", true},
                   {"flatten", true},
                   {"filter", Json::array({{{"type", "page"}}})}},
                  [this](const Json&) { answered_ = true; });
  runtime_.ui.PostDelayed(kFirstAnswerLimit, [this] {
    if (!answered_) GiveUp("The browser does not answer.");
  });
}

bool BrowserList::QueueCreation(const CefWindowInfo& window_info, const CefRefPtr<CefClient>& client,
                                const CefString& url) {
  return client && !lost_ &&
         runtime_.ui.Post([this, window_info, client, address = ToUtf8(url)] { Create(window_info, client, address); });
}

void BrowserList::Remove(const Browser& browser) {
  std::erase_if(browsers_, [&](const auto& entry) { return entry.get() == &browser; });
}

void BrowserList::CloseAll() {
  shutting_down_ = true;
  while (!browsers_.empty()) CefRefPtr<Browser>(browsers_.back())->Close();
}

CefRefPtr<Browser> BrowserList::FindForRequest(const std::string& frame_id, const std::string& origin) const {
  if (auto browser = Find([&](const Browser& it) { return it.HasFrame(frame_id); })) return browser;
  return Find([&](const Browser& it) { return it.origin() == origin; });
}

bool BrowserList::IsSyntheticOrigin(const std::string& origin) const {
  return std::ranges::count(origins_, origin) > 0;
}

void BrowserList::OnEvent(const Connection::Event& event) {
  const auto with_session = [this](const std::string& session) {
    return Find([&](const Browser& it) { return it.session() == session; });
  };
  if (!event.session.empty()) {
    if (const auto browser = with_session(event.session)) browser->OnEvent(event);
  } else if (event.method == "Fetch.requestPaused") {
    runtime_.requests.OnRequestPaused(event.params);
  } else if (event.method == "Target.attachedToTarget") {
    OnTargetAttached(event.params.at("sessionId"), event.params.at("targetInfo"));
  } else if (event.method == "Target.detachedFromTarget") {
    if (const auto browser = with_session(event.params.at("sessionId"))) browser->OnPageGone();
  }
}

void BrowserList::OnDisconnected() {
  if (!shutting_down_) GiveUp("The browser has ended." + runtime_.process().Ending());
}

// It may have been a page's call, whose document waits for an answer.
void BrowserList::OnMessageLost() { runtime_.bridge.QueueLostCall(); }

void BrowserList::Create(const CefWindowInfo& window_info, const CefRefPtr<CefClient>& client, const std::string& url) {
  if (shutting_down_) return;
  const std::string origin = Url(url).origin;
  if (!origin.empty() && !IsSyntheticOrigin(origin)) origins_.push_back(origin);

  const CefRefPtr<Browser> browser = new Browser(runtime_.shared_from_this(), client, origin, Browser::Role::kMain);
  browsers_.push_back(browser);
  browser->Navigate({}, url);
  if (!browser->OpenWindow(window_info) || lost_) return browser->OnTerminated(TS_ABNORMAL_TERMINATION);
  runtime_.connection.Send(Connection::kNoSession, "Target.createTarget", {{"url", "about:blank"}, {"newWindow", true}},
                           [this, browser](const Json& result) { OnTargetCreated(browser, result); });
}

void BrowserList::OnTargetCreated(const CefRefPtr<Browser>& browser, const Json& result) {
  if (result.is_null()) {
    runtime_.log.Write("The browser refused to open a page.");
    return browser->OnTerminated(TS_ABNORMAL_TERMINATION);
  }
  const std::string target = result.at("targetId");
  browser->SetTarget(target);
  if (const auto reported = unclaimed_.extract(target)) browser->Attach(reported.mapped());
}

void BrowserList::OnTargetAttached(const std::string& session, const Json& target) {
  const auto with_target = [this](const std::string& id) {
    return id.empty() ? nullptr : Find([&](const Browser& it) { return it.target() == id; });
  };
  const std::string id = target.at("targetId");
  if (const auto browser = with_target(id)) return browser->Attach(session);
  if (const auto opener = with_target(target.value("openerId", ""))) return CreatePopup(opener, session, id);
  unclaimed_[id] = session;
  runtime_.connection.Send(session, "Runtime.runIfWaitingForDebugger");
}

void BrowserList::CreatePopup(const CefRefPtr<Browser>& opener, const std::string& session, const std::string& target) {
  const std::optional<Browser::PopupRequest> request = opener->AskForPopup();
  if (!request) {
    // The opener's script stands still for as long as the new page does.
    runtime_.connection.Send(session, "Runtime.runIfWaitingForDebugger");
    return runtime_.connection.Send(Connection::kNoSession, "Target.closeTarget", {{"targetId", target}});
  }
  const CefRefPtr<Browser> popup =
      new Browser(runtime_.shared_from_this(), opener->client(), opener->origin(), Browser::Role::kPopup);
  browsers_.push_back(popup);
  popup->SetTarget(target);
  popup->AdoptRequest(*request);
  const bool opened = popup->OpenWindow(request->window_info);
  popup->Attach(session);
  if (!opened) popup->OnTerminated(TS_ABNORMAL_TERMINATION);
}

void BrowserList::GiveUp(std::string_view reason) {
  runtime_.log.Write(reason);
  lost_ = true;
  while (!browsers_.empty()) CefRefPtr<Browser>(browsers_.back())->OnTerminated(TS_ABNORMAL_TERMINATION);
}
