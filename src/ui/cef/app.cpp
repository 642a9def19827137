#include "ui/cef/app.h"

#include "log/trace_failure.h"
#include "ui/cef/v8_handler.h"
#include "ui/cef/values.h"
#include "ui/resources/locale_scheme.h"

namespace {

constexpr wchar_t kRemoteDebuggingPort[] = L"8089";
constexpr const wchar_t* kFixedSwitches[] = {L"ignore-gpu-blacklist", L"disable-gpu-driver-bug-workarounds",
                                             L"disable-gpu", L"winhttp-proxy-resolver"};

}  // namespace

void KivUiCefApp::SetCommandLine(const CefString& text) {
  command_line_ = CefCommandLine::CreateCommandLine();
  command_line_->InitFromString(text);
}

KivBasResult KivUiCefApp::AddCallback(const CefString& name, int browser_id, CefRefPtr<CefV8Context> context,
                                      CefRefPtr<CefV8Value> function) {
  const KivBasCsGuard guard(lock_);
  Callback callback{name, browser_id, std::move(context), std::move(function)};
  Callback* const earlier = FindCallback(name, browser_id);
  if (earlier) {
    *earlier = std::move(callback);
  } else {
    KIV_TRY_TRACED(logger_, callbacks_.PushBack(std::move(callback)));
  }
  KIV_TRACE_DEBUG(logger_, name.c_str(), browser_id);
  return earlier ? BAS_S_ALREADY_PRESENT : BAS_OK;
}

void KivUiCefApp::RemoveCallback(const CefString& name, int browser_id) {
  const KivBasCsGuard guard(lock_);
  if (const Callback* const callback = FindCallback(name, browser_id)) {
    callbacks_.Erase(callback - callbacks_.Data());
  } else {
    KIV_TRACE_INFO(logger_, name.c_str(), browser_id);
  }
}

void KivUiCefApp::OnBeforeCommandLineProcessing(const CefString&, const CefRefPtr<CefCommandLine>& command_line) {
  if (HasSwitch(L"accessibility")) command_line->AppendSwitch(L"force-renderer-accessibility");
  if (WantsRemoteDebugging()) command_line->AppendSwitchWithValue(L"remote-debugging-port", kRemoteDebuggingPort);
  for (const wchar_t* name : kFixedSwitches) command_line->AppendSwitch(name);
  command_line->AppendSwitchWithValue(L"renderer-process-limit", L"1");
}

void KivUiCefApp::OnRegisterCustomSchemes(const CefRefPtr<CefSchemeRegistrar>& registrar) {
  registrar->AddCustomScheme(kUiLocaleScheme, false, false, false);
}

bool KivUiCefApp::GetLocalizedString(int message_id, CefString& text) {
  KivBasString name;
  (void)name.Format(L"kiv_loc_%d", message_id);
  KIV_TRACE_DETAIL(logger_, name);
  text = name;
  return true;
}

bool KivUiCefApp::GetDataResource(int resource_id, void*&, size_t&) {
  KIV_TRACE_DETAIL(logger_, resource_id);
  return true;
}

void KivUiCefApp::OnBeforeChildProcessLaunch(const CefRefPtr<CefCommandLine>& command_line) {
  KIV_TRACE_INFO(logger_, command_line->GetCommandLineString().c_str());
}

void KivUiCefApp::OnRenderProcessThreadCreated(const CefRefPtr<CefListValue>&) { KIV_TRACE_INFO(logger_); }

void KivUiCefApp::OnWebKitInitialized() {
  KIV_TRACE_IF_FAILED(logger_, kError, KivUiV8Handler::RegisterExtension(this, logger_));
}

void KivUiCefApp::OnContextReleased(const CefRefPtr<CefBrowser>&, const CefRefPtr<CefFrame>&,
                                    const CefRefPtr<CefV8Context>& context) {
  const KivBasCsGuard guard(lock_);
  callbacks_.EraseIf([&](const Callback& callback) { return callback.context->IsSame(context); });
}

bool KivUiCefApp::OnProcessMessageReceived(const CefRefPtr<CefBrowser>& browser, CefProcessId source,
                                           const CefRefPtr<CefProcessMessage>& message) {
  if (source != PID_BROWSER || !message) {
    KIV_TRACE_ERROR(logger_, int32_t{source});
    return false;
  }
  const KivBasCsGuard guard(lock_);
  const Callback* const registered = FindCallback(message->GetName(), browser->GetIdentifier());
  if (!registered) return false;
  // A copy, because the function may register and unregister.
  const Callback callback = *registered;
  if (!callback.context->Enter()) {
    KIV_TRACE_ERROR(logger_, callback.name.c_str(), callback.browser_id);
    return false;
  }
  const CefRefPtr<CefV8Value> arguments[] = {CefV8Value::CreateString(callback.name),
                                             KivUiListToV8Array(*message->GetArgumentList())};
  // Values that found no memory are not passed off as undefined.
  const bool made = arguments[0] && arguments[1];
  if (!made) KIV_TRACE_ERROR(logger_, BAS_E_OUTOFMEMORY, callback.name.c_str());
  const CefRefPtr<CefV8Value> answer = made ? callback.function->ExecuteFunction(nullptr, arguments) : nullptr;
  if (!callback.context->Exit()) KIV_TRACE_ERROR(logger_, callback.name.c_str(), callback.browser_id);
  // Only a boolean says whether the page took the message; a number or an object does not.
  return answer && answer->IsBool() && answer->GetBoolValue();
}

KivUiCefApp::Callback* KivUiCefApp::FindCallback(const CefString& name, int browser_id) {
  for (Callback& callback : callbacks_) {
    if (callback.browser_id == browser_id && callback.name == name) return &callback;
  }
  return nullptr;
}
