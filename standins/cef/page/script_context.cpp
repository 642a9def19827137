/*
 * Carries calls and values between native V8 handlers and a document that runs in the browser's
 * process. Values cross as JSON, and a page's function crosses as an integer handle, which a
 * PageFunction holds on the native side and gives back when it dies. Calls from the page arrive in
 * Execute; calls to the page leave through CallHost as script commands on the connection. Once the
 * context is marked released, it sends the page no more calls and a wait for an answer ends.
 */
#include "page/script_context.h"

#include "objects/script_value.h"
#include "page/browser.h"
#include "page/runtime.h"
#include "support/text.h"

namespace {

class PageFunction final : public ScriptFunction {
 public:
  PageFunction(CefRefPtr<ScriptContext> context, int handle) : context_(std::move(context)), handle_(handle) {}
  ~PageFunction() override { context_->ReleaseFunction(handle_); }

  CefRefPtr<CefV8Value> Call(const CefV8ValueList& arguments) override {
    return context_->CallFunction(handle_, arguments);
  }
  // A handle number has meaning just in the document that gave it out, so another context gets
  // nothing.
  std::optional<int> HandleIn(const CefV8Context& context) const override {
    return &context == context_.get() ? std::optional(handle_) : std::nullopt;
  }

 private:
  const CefRefPtr<ScriptContext> context_;
  const int handle_;
};

}  // namespace

ScriptContext::ScriptContext(ContextAddress address) : address_(std::move(address)) {}
ScriptContext::~ScriptContext() = default;

CefRefPtr<CefBrowser> ScriptContext::GetBrowser() { return released_ ? nullptr : address_.browser; }

bool ScriptContext::Enter() { return !released_ && address_.browser->runtime().bridge.Enter(this); }

bool ScriptContext::Exit() { return address_.browser->runtime().bridge.Exit(this); }

Json ScriptContext::Execute(CefV8Handler& handler, const std::string& name, const Json& arguments) {
  std::vector<CefRefPtr<CefV8Value>> values;
  for (const Json& argument : arguments) values.push_back(Decode(argument));

  CefRefPtr<CefV8Value> result;
  CefString exception;
  Enter();
  const bool handled =
      handler.Execute(ToWide(name), CefV8Value::CreateUndefined(), {values.data(), values.size()}, result, exception);
  Exit();
  if (!handled) return Json::object();
  if (!exception.empty()) return {{"exception", ToUtf8(exception)}};
  return {{"result", EncodeScriptValue(result, *this)}};
}

CefRefPtr<CefV8Value> ScriptContext::CallFunction(int handle, const CefV8ValueList& arguments) {
  Runtime& runtime = address_.browser->runtime();
  if (released_ || !runtime.renderer.IsCurrent()) return nullptr;
  Json values = Json::array();
  for (const auto& argument : arguments) values.push_back(EncodeScriptValue(argument, *this));
  const Json call = Json::array({handle, std::move(values)});
  // A page that waits for a native answer cannot run the function now, and waiting for it here
  // would block both sides. The call is sent and its result given up.
  if (runtime.bridge.page_is_waiting()) {
    CallHost("call", call, {});
    return CefV8Value::CreateUndefined();
  }

  // Shared, because a release can end the wait before the reply comes, which then still has
  // somewhere to write.
  const auto outcome = std::make_shared<std::optional<Json>>();
  CallHost("call", call, [&renderer = runtime.renderer, outcome](const Json& reply) {
    // Replies arrive on the UI thread; posting moves the write to the thread that reads the
    // outcome.
    renderer.Post([outcome, value = ValueOfScript(reply)] { outcome->emplace(value); }, TaskThread::Nesting::kAllowed);
  });
  runtime.renderer.RunNestedUntil([&] { return outcome->has_value() || released_; });
  // Without a reply, or after a failed script, the value is null and at() throws.
  try {
    return Decode(outcome->value_or(Json()).at("result"));
  } catch (const Json::exception&) {
    return nullptr;  // The function threw, or its document is gone.
  }
}

void ScriptContext::ReleaseFunction(int handle) {
  if (!released_) CallHost("release", Json::array({handle}), {});
}

CefRefPtr<CefV8Value> ScriptContext::Decode(const Json& value) {
  return DecodeScriptValue(value, [this](int handle) { return std::make_unique<PageFunction>(this, handle); });
}

void ScriptContext::CallHost(const std::string& method, const Json& arguments, Connection::OnReply on_reply) {
  // The whole array travels as one argument and is spread in the page: "call" with [7, [1, 2]]
  // runs __kivHost.call(7, [1, 2]).
  address_.browser->runtime().connection.Send(address_.session, "Runtime.callFunctionOn",
                                              {{"uniqueContextId", address_.unique_id},
                                               {"functionDeclaration", "values => __kivHost." + method + "(...values)"},
                                               {"arguments", Json::array({{{"value", arguments}}})},
                                               {"returnByValue", true}},
                                              std::move(on_reply));
}
