#include "page/paused_request.h"

#include "support/text.h"

namespace {

// Without a declared encoding the browser would read these as windows-1252.
constexpr std::string_view kUtf8Types[] = {"text/html", "text/javascript", "application/javascript", "text/css"};

}  // namespace

void PausedRequest::Fulfill(Response response) const {
  if (std::ranges::count(kUtf8Types, ToLowerAscii(response.mime_type)) > 0) response.mime_type += "; charset=utf-8";
  if (!response.mime_type.empty()) response.headers.push_back(Header("Content-Type", response.mime_type));
  response.headers.push_back(
      Header("Cache-Control", "no-store"));  // The same address is served in another language next.
  Send("Fetch.fulfillRequest", {{"responseCode", response.status},
                                {"responseHeaders", std::move(response.headers)},
                                {"body", EncodeBase64(response.body)}});
}

void PausedRequest::Send(std::string_view method, Json params) const {
  params["requestId"] = id_;
  connection_.Send(Connection::kNoSession, method, std::move(params));
}
