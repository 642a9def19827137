#pragma once

#include <memory>

#include "cef/resource.h"
#include "page/paused_request.h"

class Runtime;

// Takes one request through its resource handler, and is the callback that the handler gets. IO thread, but for the
// callback's operations.
class ResourceJob final : public CefRefCounted<CefCallback> {
 public:
  // The headers are added to the response.
  ResourceJob(std::shared_ptr<Runtime> runtime, PausedRequest paused, CefRefPtr<CefResourceHandler> handler,
              Json headers);

  void Start(const CefRefPtr<CefRequest>& request);
  // Tells a handler that has not called back yet, and lets go of it.
  void Abandon();
  bool finished() const { return !handler_; }

  void Continue() override;
  void Cancel() override;

 private:
  void Respond();
  void Fail();
  // Nothing when the handler fails.
  std::optional<std::string> ReadBody(int64_t length);

  const std::shared_ptr<Runtime> runtime_;
  const PausedRequest paused_;
  CefRefPtr<CefResourceHandler> handler_;
  Json headers_;
  std::atomic<bool> cancelled_ = false;
};
