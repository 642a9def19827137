#include "page/request_router.h"

#include "page/browser.h"
#include "page/runtime.h"
#include "support/text.h"

namespace {

constexpr int kStatusNoContent = 204;

class RequestForUrl final : public CefRefCounted<CefRequest> {
 public:
  explicit RequestForUrl(const std::string& url) : url_(ToWide(url)) {}

  CefString GetURL() override { return url_; }

 private:
  const CefString url_;
};

// The browser asks for this by itself, for a tab that nobody sees.
bool IsTabIcon(const Json& event, const Url& url) {
  return url.path == "/favicon.ico" && event.at("resourceType") == "Other";
}

}  // namespace

RequestRouter::RequestRouter(Runtime& runtime) : runtime_(runtime), reserved_path_('/' + RandomToken() + '/') {}

bool RequestRouter::AddScheme(const std::string& scheme) {
  const std::lock_guard lock(mutex_);
  return !scheme.empty() && schemes_.try_emplace(ToLowerAscii(scheme)).second;
}

bool RequestRouter::SetSchemeFactory(const std::string& scheme, const CefRefPtr<CefSchemeHandlerFactory>& factory) {
  CefRefPtr<CefSchemeHandlerFactory> replaced;  // Released outside the lock.
  const std::lock_guard lock(mutex_);
  const auto entry = schemes_.find(ToLowerAscii(scheme));
  if (entry == schemes_.end()) return false;
  replaced = std::exchange(entry->second, factory);
  return true;
}

std::vector<std::string> RequestRouter::Schemes() const {
  const std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  names.reserve(schemes_.size());
  for (const auto& [name, factory] : schemes_) names.push_back(name);
  return names;
}

void RequestRouter::Stop() {
  for (const auto& job : std::exchange(jobs_, {})) job->Abandon();
  decltype(schemes_) schemes;  // Released outside the lock.
  const std::lock_guard lock(mutex_);
  schemes.swap(schemes_);
}

void RequestRouter::OnRequestPaused(const Json& event) {
  const std::string id = event.at("requestId");
  const PausedRequest paused(runtime_.connection, id);
  if (event.contains("responseStatusCode") || event.contains("responseErrorReason"))
    return OnResponsePaused(paused, event);

  const Json& sent = event.at("request");
  const std::string address = sent.at("url");
  const Url url(address);
  const bool synthetic = runtime_.browsers.IsSyntheticOrigin(url.origin);
  const std::string frame_id = event.value("frameId", "");
  if (synthetic && url.path.starts_with(answer_path()))
    return runtime_.bridge.QueueAnswerRequest(url.path.substr(answer_path().size()), id, frame_id);
  if (IsTabIcon(event, url)) return paused.Fail();

  Request request{paused,
                  runtime_.browsers.FindForRequest(frame_id, url.origin),
                  nullptr,
                  address,
                  cross_origin_rules_.HeadersFor(sent),
                  synthetic};
  if (!request.headers.empty() && CrossOriginRules::IsPreflight(sent))
    return paused.Fulfill({.status = kStatusNoContent, .headers = request.headers});
  if (!request.browser) return LeaveUnserved(request);
  request.frame = request.browser->FrameWithId(frame_id);
  if (synthetic && url.path.starts_with(scheme_path()))
    return RouteToScheme(std::move(request), url.path.substr(scheme_path().size()));
  RouteToClient(std::move(request));
}

void RequestRouter::OnResponsePaused(const PausedRequest& paused, const Json& event) const {
  if (!event.contains("responseStatusCode")) return paused.Fail();
  Json headers = cross_origin_rules_.HeadersFor(event.at("request"));
  for (const Json& header : event.value("responseHeaders", Json::array())) {
    if (!ToLowerAscii(header.value("name", "")).starts_with("access-control-allow-")) headers.push_back(header);
  }
  paused.ContinueResponse(event["responseStatusCode"], headers);
}

// The sandbox takes the origin from such a document, and with it the extensions: a local file is not our page.
void RequestRouter::RouteToScheme(Request request, const std::string& mapped_url) {
  const size_t slash = mapped_url.find('/');
  if (slash == std::string::npos) return request.paused.Fail();
  const std::string scheme = mapped_url.substr(0, slash);
  request.url = scheme + "://" + DecodePercentEscapes(mapped_url.substr(slash + 1));
  request.headers.push_back(PausedRequest::Header("Content-Security-Policy", "sandbox allow-scripts allow-popups"));

  runtime_.io.Post([this, request = std::move(request), scheme] {
    CefRefPtr<CefSchemeHandlerFactory> factory;
    if (const std::lock_guard lock(mutex_); schemes_.contains(scheme)) factory = schemes_[scheme];
    if (!factory) return request.paused.Fail();
    Serve(request, factory->Create(request.browser, request.frame, ToWide(scheme), new RequestForUrl(request.url)));
  });
}

// The handler is often the client itself, whose end must come on the UI thread; so it is sent back there.
void RequestRouter::RouteToClient(Request request) {
  CefRefPtr<CefRequestHandler> handler = request.browser->client()->GetRequestHandler();
  if (!handler) return LeaveUnserved(request);
  runtime_.io.Post([this, request = std::move(request), handler = std::move(handler)]() mutable {
    if (request.browser->closed()) {
      request.paused.Fail();
    } else {
      Serve(request, handler->GetResourceHandler(request.browser, request.frame, new RequestForUrl(request.url)));
    }
    runtime_.ui.Post([handler = std::move(handler)] {});
  });
}

void RequestRouter::Serve(const Request& request, const CefRefPtr<CefResourceHandler>& handler) {
  if (!handler) return LeaveUnserved(request);
  std::erase_if(jobs_, [](const auto& job) { return job->finished(); });
  jobs_.emplace_back(new ResourceJob(runtime_.shared_from_this(), request.paused, handler, request.headers));
  jobs_.back()->Start(new RequestForUrl(request.url));
}

void RequestRouter::LeaveUnserved(const Request& request) {
  if (request.synthetic) return request.paused.Fail();
  if (request.headers.empty()) return request.paused.SendToNetwork();
  request.paused.SendToNetworkAndWatch();
}
