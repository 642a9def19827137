#include "page/resource_job.h"

#include "page/runtime.h"
#include "support/text.h"

namespace {

constexpr int kReadSize = 64 * 1024;
// A body travels in one message, of which this 32-bit process holds several copies.
constexpr size_t kMaxBodySize = 64 * 1024 * 1024;
constexpr int kStatusRedirect = 307;

class Response final : public CefRefCounted<CefResponse> {
 public:
  void SetStatus(int status) override { content.status = status; }
  void SetMimeType(const CefString& mime_type) override { content.mime_type = ToUtf8(mime_type); }

  PausedRequest::Response content;
};

}  // namespace

ResourceJob::ResourceJob(std::shared_ptr<Runtime> runtime, PausedRequest paused, CefRefPtr<CefResourceHandler> handler,
                         Json headers)
    : runtime_(std::move(runtime)),
      paused_(std::move(paused)),
      handler_(std::move(handler)),
      headers_(std::move(headers)) {}

void ResourceJob::Start(const CefRefPtr<CefRequest>& request) {
  if (!handler_->ProcessRequest(request, this)) Fail();
}

void ResourceJob::Abandon() {
  if (handler_) handler_->Cancel();
  Fail();
}

void ResourceJob::Continue() {
  runtime_->io.Post([self = CefRefPtr<ResourceJob>(this)] { self->Respond(); });
}

void ResourceJob::Cancel() {
  cancelled_ = true;
  runtime_->io.Post([self = CefRefPtr<ResourceJob>(this)] { self->Fail(); });
}

void ResourceJob::Respond() {
  if (!handler_) return;
  const CefRefPtr<Response> response = new Response;
  int64_t length = -1;
  CefString redirect_url;
  handler_->GetResponseHeaders(response, length, redirect_url);

  PausedRequest::Response& content = response->content;
  content.headers = std::move(headers_);
  if (!redirect_url.empty()) {
    content.status = kStatusRedirect;
    content.headers.push_back(PausedRequest::Header("Location", ToUtf8(redirect_url)));
  } else if (std::optional<std::string> body = ReadBody(length)) {
    content.body = std::move(*body);
  } else {
    return Fail();
  }
  handler_ = nullptr;
  paused_.Fulfill(std::move(content));
}

void ResourceJob::Fail() {
  if (std::exchange(handler_, nullptr)) paused_.Fail();
}

std::optional<std::string> ResourceJob::ReadBody(int64_t length) {
  std::string body;
  std::vector<char> piece(kReadSize);
  while (length < 0 || std::ssize(body) < length) {
    const int wanted =
        length < 0 ? kReadSize : static_cast<int>(std::min<int64_t>(kReadSize, length - std::ssize(body)));
    int read = 0;
    if (!handler_->ReadResponse(piece.data(), wanted, read, this)) break;
    if (read <= 0 || read > wanted || body.size() > kMaxBodySize) return std::nullopt;
    body.append(piece.data(), read);
  }
  if (cancelled_ || std::ssize(body) < length) return std::nullopt;
  return body;
}
