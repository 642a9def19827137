// What a Browser makes of the events of its page.

#include "page/browser.h"
#include "page/runtime.h"
#include "support/text.h"

void Browser::OnEvent(const Connection::Event& event) {
  static constexpr std::pair<std::string_view, void (Browser::*)(const Json&)> kHandlers[] = {
      {"Inspector.targetCrashed", &Browser::OnCrashed},
      {"Page.frameAttached", &Browser::OnFrameAttached},
      {"Page.frameDetached", &Browser::OnFrameDetached},
      {"Page.frameNavigated", &Browser::OnFrameNavigated},
      {"Page.frameStartedNavigating", &Browser::OnFrameStartedNavigating},
      {"Page.frameStoppedLoading", &Browser::OnFrameStoppedLoading},
      {"Page.javascriptDialogOpening", &Browser::OnDialog},
      {"Page.loadEventFired", &Browser::OnLoaded},
      {"Page.screencastFrame", &Browser::OnScreencastFrame},
      {"Page.windowOpen", &Browser::OnWindowOpen},
      {"Runtime.bindingCalled", &Browser::OnBindingCalled},
      {"Runtime.exceptionThrown", &Browser::OnException},
      {"Runtime.executionContextCreated", &Browser::OnContextCreated},
      {"Runtime.executionContextDestroyed", &Browser::OnContextDestroyed},
      {"Runtime.executionContextsCleared", &Browser::OnContextsCleared},
  };
  for (const auto& [method, handler] : kHandlers) {
    if (method == event.method) return (this->*handler)(event.params);
  }
}

void Browser::OnFrameAttached(const Json& params) { frame_names_.try_emplace(params.at("frameId")); }

// A frame that only moves to another process still makes its requests under its id.
void Browser::OnFrameDetached(const Json& params) {
  if (params.value("reason", "") != "swap") frame_names_.erase(params.at("frameId").get<std::string>());
}

void Browser::OnFrameStartedNavigating(const Json& params) {
  const std::string type = params.value("navigationType", "");
  if (type.find("ameDocument") == std::string::npos)  // Neither sameDocument nor historySameDocument.
    runtime_->bridge.QueueFrameLeaving(params.at("frameId"), true);
}

// A navigation that came to nothing, as a refused download does, leaves the document where it was.
void Browser::OnFrameStoppedLoading(const Json& params) {
  runtime_->bridge.QueueFrameLeaving(params.at("frameId"), false);
}

void Browser::OnFrameNavigated(const Json& params) {
  const Json& frame = params.at("frame");
  const std::string id = frame.at("id");
  runtime_->bridge.QueueFrameLeaving(id, false);
  const std::string failed_url = frame.value("unreachableUrl", "");
  if (id != target_) {
    frame_names_[id] = frame.value("name", "");
  } else if (prepared_ || role_ == Role::kPopup) {
    if (frame.contains("name")) SetMainFrameName(frame["name"]);
    frame_names_.clear();
    reports_load_ = failed_url.empty();
    input_.OnNewDocument();
    screencast_.Start();
  }
  if (!failed_url.empty()) ReportLoadError(id, ERR_FAILED, "net::ERR_FAILED", failed_url);
}

void Browser::OnLoaded(const Json& /*params*/) {
  if (!reports_load_) return;
  session_.Evaluate("performance.getEntriesByType('navigation')[0].responseStatus", [this](const Json& status) {
    if (const auto handler = client_->GetLoadHandler())
      handler->OnLoadEnd(this, GetMainFrame(), status.is_number() ? status.get<int>() : 0);
  });
}

void Browser::ReportLoadError(const std::string& frame_id, CefErrorCode code, const std::string& text,
                              const std::string& url) {
  if (const auto handler = client_->GetLoadHandler())
    handler->OnLoadError(this, FrameWithId(frame_id), code, ToWide(text), ToWide(url));
}

void Browser::OnWindowOpen(const Json& params) {
  const std::string name = params.at("windowName");
  next_popup_.url = params.at("url");
  next_popup_.name = name == "_blank" ? std::string() : name;
}

// Nobody would see the box, and the page stands still until it is answered. A question is never answered with yes.
void Browser::OnDialog(const Json& params) {
  const std::string type = params.at("type");
  session_.Send("Page.handleJavaScriptDialog", {{"accept", type == "alert" || type == "beforeunload"}},
                [](const Json&) {});
}

// The origin is the browser's word, not the page's. Only a context that is made known to the bridge can call it.
void Browser::OnContextCreated(const Json& params) {
  const Json& context = params.at("context");
  if (!context.at("auxData").value("isDefault", false)) return;
  const int id = context.at("id");
  const std::string frame_id = context["auxData"].at("frameId");
  if (frame_id == target_) main_context_ = id;
  if (!origin_.empty() && context.at("origin") == origin_)
    runtime_->bridge.QueueAdmission({this, FrameWithId(frame_id), session_.id(), id, context.at("uniqueId")});
}

void Browser::OnContextDestroyed(const Json& params) {
  runtime_->bridge.QueueRelease(this, params.at("executionContextId").get<int>());
}

void Browser::OnContextsCleared(const Json& /*params*/) {
  main_context_.reset();
  runtime_->bridge.QueueRelease(this, std::nullopt);
}

// Any document can write the payload, so it is not trusted.
void Browser::OnBindingCalled(const Json& params) {
  const int context = params.at("executionContextId");
  Json message = Json::parse(params.at("payload").get_ref<const std::string&>());
  if (message.contains("call")) {
    runtime_->bridge.QueueCall(this, context, std::move(message["call"]));
  } else if (message.contains("document")) {
    runtime_->bridge.QueueDocumentName(this, context, message["document"]);
  } else if (message.contains("cursor")) {
    view_.SetPointerShape(message["cursor"].get<std::string>());
  } else if (const auto handler = client_->GetDisplayHandler(); handler && context == main_context_) {
    handler->OnTitleChange(this, ToWide(message.at("title").get<std::string>()));
  }
}

// A syntax error's description names no place, and a thrown error's stack may name none of the page's, so the place
// where the browser saw it goes first, counted from 1 as an editor counts.
void Browser::OnException(const Json& params) {
  const Json& details = params.at("exceptionDetails");
  const std::string text = details.value("text", "");
  const std::string url = details.value("url", "");
  const std::string place = url.empty() ? ""
                                        : " at " + url + ':' + std::to_string(details.value("lineNumber", 0) + 1) +
                                              ':' + std::to_string(details.value("columnNumber", 0) + 1);
  runtime_->log.Write("Error in the page" + place + ": " +
                      details.value("exception", Json::object()).value("description", text));
}

void Browser::OnCrashed(const Json& /*params*/) {
  runtime_->log.Write("The page's process has ended.");
  OnTerminated(TS_PROCESS_CRASHED);
}
