#pragma once

#include <atomic>
#include <string>

#include "cef/v8.h"
#include "support/json.h"

class Browser;

// Where a script world lives, as the browser program reported it.
struct ContextAddress {
  CefRefPtr<Browser> browser;
  CefRefPtr<CefFrame> frame;
  std::string session;
  int id;                 // As events name it. A page's next process counts from the start again.
  std::string unique_id;  // As commands name it, so that none reaches a later document.
};

// A document of the synthetic origin, and the functions that it has handed out. Renderer thread.
class ScriptContext final : public CefRefCounted<CefV8Context> {
 public:
  explicit ScriptContext(ContextAddress address);
  ~ScriptContext() override;

  CefRefPtr<CefBrowser> GetBrowser() override;
  bool IsSame(const CefRefPtr<CefV8Context>& other) override { return other.get() == this; }
  bool Enter() override;
  bool Exit() override;

  const ContextAddress& address() const { return address_; }
  void MarkReleased() { released_ = true; }

  // Runs a native function for the page, which waits meanwhile. Returns the answer for scripts/bridge.js.
  Json Execute(CefV8Handler& handler, const std::string& name, const Json& arguments);

  CefRefPtr<CefV8Value> CallFunction(int handle, const CefV8ValueList& arguments);
  // Any thread.
  void ReleaseFunction(int handle);

 private:
  CefRefPtr<CefV8Value> Decode(const Json& value);
  void CallHost(const std::string& method, const Json& arguments, std::function<void(const Json&)> on_reply);

  const ContextAddress address_;
  std::atomic<bool> released_ = false;
};
