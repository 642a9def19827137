#include "page/bridge.h"

#include "page/browser.h"
#include "page/paused_request.h"
#include "page/runtime.h"
#include "support/text.h"

void Bridge::Start(const CefRefPtr<CefRenderProcessHandler>& handler) {
  handler_ = handler;
  takes_extensions_ = true;
  if (handler_) handler_->OnWebKitInitialized();
  takes_extensions_ = false;
}

void Bridge::Stop() {
  entered_.clear();
  extensions_.clear();
  handler_ = nullptr;
}

bool Bridge::AddExtension(const CefString& name, const CefString& source, const CefRefPtr<CefV8Handler>& handler) {
  if (!takes_extensions_ || std::ranges::count(extensions_, name, &Extension::name) > 0) return false;
  extensions_.push_back({name, ToUtf8(source), handler});
  return true;
}

std::vector<std::string> Bridge::ExtensionSources() const {
  std::vector<std::string> sources;
  sources.reserve(extensions_.size());
  for (const Extension& extension : extensions_) sources.push_back(extension.source);
  return sources;
}

// What comes from the pages must get through while a function of theirs is being waited for.
void Bridge::Post(std::function<void()> task) {
  runtime_.renderer.Post(std::move(task), TaskThread::Nesting::kAllowed);
}

void Bridge::QueueAdmission(ContextAddress address) {
  Post([this, address = std::move(address)] { callers_.push_back({new ScriptContext(address), {}}); });
}

void Bridge::QueueRelease(const CefRefPtr<Browser>& browser, std::optional<int> context_id) {
  Post([this, browser, context_id] {
    Release(*browser, context_id);
    RefuseRequestsOfGoneDocuments();
  });
}

bool Bridge::QueueMessage(const CefRefPtr<Browser>& browser, const CefRefPtr<CefProcessMessage>& message) {
  return runtime_.renderer.Post([this, browser, message] {
    if (handler_ && !browser->closed()) handler_->OnProcessMessageReceived(browser, PID_BROWSER, message);
  });
}

// Only the first name counts, and a document that may not call has none.
void Bridge::QueueDocumentName(const CefRefPtr<Browser>& browser, int context_id, Json name) {
  if (!name.is_string() || name.get_ref<const std::string&>().empty()) return;
  Post([this, browser, context_id, name = name.get<std::string>()] {
    const auto caller = FindCaller(*browser, context_id);
    if (caller != callers_.end() && caller->document.empty() && !gone_documents_.contains(name))
      caller->document = name;
  });
}

void Bridge::QueueCall(const CefRefPtr<Browser>& browser, int context_id, Json call) {
  Post([this, browser, context_id, call = std::move(call)] { Call(*browser, context_id, call); });
}

void Bridge::QueueAnswerRequest(const std::string& ticket, const std::string& request_id, const std::string& frame_id) {
  const size_t number = ticket.rfind('-');
  const std::string document = number == std::string::npos ? std::string() : ticket.substr(0, number);
  Post([this, ticket, request = WaitingRequest{request_id, frame_id, document}] {
    waiting_requests_[ticket] = request;
    for (const Caller& caller : callers_) Deliver(caller.answer);
    for (const auto& [document, refusal] : refusals_) Deliver(refusal);
    RefuseRequestsOfGoneDocuments();
    RefuseForLostCalls();
  });
}

void Bridge::QueueLostCall() {
  Post([this] {
    ++lost_calls_;
    RefuseForLostCalls();
  });
}

void Bridge::RefuseForLostCalls() {
  for (auto request = waiting_requests_.begin(); lost_calls_ > 0 && request != waiting_requests_.end();) {
    --lost_calls_;
    // As V8 itself does with a text longer than it can hold, the call throws.
    PausedRequest(runtime_.connection, request->second.id)
        .Fulfill({.mime_type = "application/json", .body = ToText({{"exception", "The call is too large to carry."}})});
    request = waiting_requests_.erase(request);
  }
}

// Comes after the browser's last call, since its calls arrive on the UI thread only while it is open.
void Bridge::QueueFarewell(std::vector<std::string> frame_ids) {
  Post([this, frame_ids = std::move(frame_ids)] {
    for (const std::string& id : frame_ids) {
      if (!id.empty()) closed_frames_.insert(id);
    }
    RefuseRequestsOfGoneDocuments();
  });
}

void Bridge::QueueFrameLeaving(const std::string& frame_id, bool leaving) {
  Post([this, frame_id, leaving] {
    if (!leaving) return (void)leaving_frames_.erase(frame_id);
    leaving_frames_.insert(frame_id);
    RefuseRequestsOfGoneDocuments();
  });
}

bool Bridge::Enter(ScriptContext* context) {
  if (!runtime_.renderer.IsCurrent()) return false;
  entered_.emplace_back(context);
  return true;
}

bool Bridge::Exit(ScriptContext* context) {
  if (!runtime_.renderer.IsCurrent() || current_context() != context) return false;
  entered_.pop_back();
  return true;
}

void Bridge::Release(const Browser& browser, std::optional<int> context_id) {
  std::erase_if(refusals_, [&](const auto& entry) {
    const auto& [refused_browser, refused_id] = entry.first;
    return refused_browser == &browser && refused_id == context_id.value_or(refused_id);
  });
  std::vector<CefRefPtr<ScriptContext>> released;
  std::erase_if(callers_, [&](const Caller& caller) {
    const ContextAddress& address = caller.context->address();
    if (address.browser.get() != &browser || address.id != context_id.value_or(address.id)) return false;
    released.push_back(caller.context);
    if (!caller.document.empty()) gone_documents_.insert(caller.document);
    return true;
  });
  for (const auto& context : released) {
    context->MarkReleased();
    if (handler_) handler_->OnContextReleased(context->address().browser, context->address().frame, context);
  }
}

std::vector<Bridge::Caller>::iterator Bridge::FindCaller(const Browser& browser, int context_id) {
  return std::ranges::find_if(callers_, [&](const Caller& it) {
    return it.context->address().browser.get() == &browser && it.context->address().id == context_id;
  });
}

void Bridge::Call(const Browser& browser, int context_id, const Json& call) {
  const auto caller = FindCaller(browser, context_id);
  const bool admitted = caller != callers_.end();
  if (!admitted) runtime_.log.Write("A document of another origin tried to call an extension.");
  if (!call.contains("ticket") || !call["ticket"].is_string()) return;

  Answer& answer = admitted ? caller->answer : refusals_[{&browser, context_id}];
  answer = {call["ticket"], ToText(admitted ? Execute(*caller->context, call) : Json::object())};
  Deliver(answer);
}

Json Bridge::Execute(ScriptContext& context, const Json& call) {
  Json answer = Json::object();
  page_is_waiting_ = true;
  try {
    const size_t index = call.at("extension");
    if (index < extensions_.size() && extensions_[index].handler)
      answer = context.Execute(*extensions_[index].handler, call.at("name"), call.at("arguments"));
  } catch (const Json::exception& error) {
    runtime_.log.Write(std::string("A call from the page was not understood: ") + error.what());
  } catch (const std::bad_alloc&) {
    runtime_.log.Write("A call from the page was too large to carry.");
  }
  page_is_waiting_ = false;
  return answer;
}

void Bridge::Deliver(const Answer& answer) {
  if (const auto request = waiting_requests_.extract(answer.ticket))
    PausedRequest(runtime_.connection, request.mapped().id)
        .Fulfill({.mime_type = "application/json", .body = answer.text});
}

void Bridge::RefuseRequestsOfGoneDocuments() {
  std::erase_if(waiting_requests_, [this](const auto& entry) {
    const WaitingRequest& request = entry.second;
    if (!closed_frames_.contains(request.frame_id) && !leaving_frames_.contains(request.frame_id) &&
        !gone_documents_.contains(request.document))
      return false;
    PausedRequest(runtime_.connection, request.id)
        .Fulfill({.mime_type = "application/json", .body = ToText(Json::object())});
    return true;
  });
}
