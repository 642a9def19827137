#pragma once

#include "ui/cef/app.h"

// Serves the three functions of the page's object `app`, on the renderer thread. A call that is refused returns
// undefined and throws nothing.
class KivUiV8Handler final : public CefRefCounted<CefV8Handler> {
 public:
  static KivBasResult RegisterExtension(const CefRefPtr<KivUiCefApp>& app, KivNamedLogger logger);

  KivUiV8Handler(CefRefPtr<KivUiCefApp> app, KivNamedLogger logger) : app_(std::move(app)), logger_(logger) {}

  bool Execute(const CefString& name, const CefRefPtr<CefV8Value>&, const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& result, CefString&) override;

 private:
  bool Dispatch(const CefString& name, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result);
  bool SendMessage(CefBrowser& browser, const CefString& name, const CefV8ValueList& arguments) const;

  const CefRefPtr<KivUiCefApp> app_;
  const KivNamedLogger logger_;
};
