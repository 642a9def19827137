#include "ui/cef/v8_handler.h"

#include <new>

#include "log/trace_failure.h"
#include "ui/cef/values.h"

namespace {

constexpr wchar_t kExtensionName[] = L"v8/app";
constexpr wchar_t kExtensionSource[] =
    L"var app;if(!app)\tapp = {};(function() {"
    L"\tapp.SendMessage = function(name, arguments) {"
    L"\t\tnative function SendMessage();"
    L"\t\treturn SendMessage(name, arguments);"
    L"\t};"
    L"\tapp.RegisterCallback = function(name, callback) {"
    L"\t\tnative function RegisterCallback();"
    L"\t\treturn RegisterCallback(name, callback);"
    L"\t};"
    L"\tapp.UnregisterCallback = function(name) {"
    L"\t\tnative function UnregisterCallback();"
    L"\t\treturn UnregisterCallback(name);"
    L"\t};"
    L"})();";

}  // namespace

KivBasResult KivUiV8Handler::RegisterExtension(const CefRefPtr<KivUiCefApp>& app, KivNamedLogger logger) {
  const CefRefPtr<CefV8Handler> handler = new (std::nothrow) KivUiV8Handler(app, logger);
  if (!handler) return BAS_E_OUTOFMEMORY;
  return CefRegisterExtension(kExtensionName, kExtensionSource, handler) ? BAS_OK : BAS_E_FAIL;
}

bool KivUiV8Handler::Execute(const CefString& name, const CefRefPtr<CefV8Value>&, const CefV8ValueList& arguments,
                             CefRefPtr<CefV8Value>& result, CefString&) {
  const bool handled = Dispatch(name, arguments, result);
  if (!handled) KIV_TRACE_ERROR(logger_, name.c_str(), arguments.size());
  return handled;
}

bool KivUiV8Handler::Dispatch(const CefString& name, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  const CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
  const CefRefPtr<CefBrowser> browser = context ? context->GetBrowser() : nullptr;
  if (!browser || arguments.size() == 0 || !arguments[0]->IsString()) return false;
  // Replies and callbacks are named after it, so a name too long for a call is refused as one.
  const CefString first = arguments[0]->GetStringValue();
  if (first.size() > KivUiPageCallBudget().characters) return false;

  if (name == L"SendMessage" && arguments.size() <= 2 && !first.empty()) return SendMessage(*browser, first, arguments);
  if (name == L"RegisterCallback" && arguments.size() == 2 && arguments[1]->IsFunction()) {
    KIV_TRACE_IF_FAILED(logger_, kError, app_->AddCallback(first, browser->GetIdentifier(), context, arguments[1]),
                        first.c_str());
    return true;
  }
  if (name == L"UnregisterCallback" && arguments.size() == 1) {
    app_->RemoveCallback(first, browser->GetIdentifier());
    result = CefV8Value::CreateBool(true);
    return true;
  }
  return false;
}

bool KivUiV8Handler::SendMessage(CefBrowser& browser, const CefString& name, const CefV8ValueList& arguments) const {
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(name);
  if (!message) return false;
  if (arguments.size() == 2 && arguments[1]->IsArray()) {
    KivUiCallBudget budget = KivUiPageCallBudget();
    if (const KivBasResult refusal = KivUiV8ArrayToList(*arguments[1], *message->GetArgumentList(), budget);
        Failed(refusal)) {
      KIV_TRACE_ERROR(logger_, refusal, name.c_str());
      // What was copied so far goes at once, and the page hears of the refusal as of any failure.
      message = CefProcessMessage::Create(name);
      if (!message || Failed(KivUiMarkRefused(*message->GetArgumentList(), refusal))) return false;
    }
  }
  if (!browser.SendProcessMessage(PID_BROWSER, message)) KIV_TRACE_ERROR(logger_, name.c_str());
  return true;
}
