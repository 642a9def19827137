#pragma once

#include "base/containers/vector.h"
#include "base/sync/critical_section.h"
#include "cef/app.h"
#include "log/trace.h"

// The browser library's view of this module: the browser's switches, our URL scheme, and on the page's side the object
// `app` with the functions that pages have registered. The library holds it and calls it on several threads.
class KivUiCefApp final
    : public CefRefCounted<CefApp, CefResourceBundleHandler, CefBrowserProcessHandler, CefRenderProcessHandler> {
 public:
  explicit KivUiCefApp(KivNamedLogger logger = {}) : logger_(logger) {}

  // Before the object is shared.
  void SetCommandLine(const CefString& text);
  bool WantsRemoteDebugging() const { return HasSwitch(L"remotedebug"); }

  // A function that replaces another gives BAS_S_ALREADY_PRESENT.
  KivBasResult AddCallback(const CefString& name, int browser_id, CefRefPtr<CefV8Context> context,
                           CefRefPtr<CefV8Value> function);
  void RemoveCallback(const CefString& name, int browser_id);

  void OnBeforeCommandLineProcessing(const CefString&, const CefRefPtr<CefCommandLine>& command_line) override;
  void OnRegisterCustomSchemes(const CefRefPtr<CefSchemeRegistrar>& registrar) override;
  CefRefPtr<CefResourceBundleHandler> GetResourceBundleHandler() override { return this; }
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }

  bool GetLocalizedString(int message_id, CefString& text) override;
  bool GetDataResource(int resource_id, void*& data, size_t& size) override;

  void OnBeforeChildProcessLaunch(const CefRefPtr<CefCommandLine>& command_line) override;
  void OnRenderProcessThreadCreated(const CefRefPtr<CefListValue>&) override;

  void OnWebKitInitialized() override;
  void OnContextReleased(const CefRefPtr<CefBrowser>&, const CefRefPtr<CefFrame>&,
                         const CefRefPtr<CefV8Context>& context) override;
  // Calls the function that the page registered under the message's name.
  bool OnProcessMessageReceived(const CefRefPtr<CefBrowser>& browser, CefProcessId source,
                                const CefRefPtr<CefProcessMessage>& message) override;

 private:
  struct Callback {
    CefString name;
    int browser_id = 0;
    CefRefPtr<CefV8Context> context;
    CefRefPtr<CefV8Value> function;
  };

  bool HasSwitch(const CefString& name) const { return command_line_ && command_line_->HasSwitch(name); }
  Callback* FindCallback(const CefString& name, int browser_id);

  const KivNamedLogger logger_;
  CefRefPtr<CefCommandLine> command_line_;
  KivBasCriticalSection lock_;
  KivBasVector<Callback> callbacks_;
};
