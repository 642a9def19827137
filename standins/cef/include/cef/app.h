#pragma once

#include "cef/base.h"
#include "cef/browser.h"
#include "cef/command_line.h"
#include "cef/process_message.h"
#include "cef/string.h"
#include "cef/v8.h"

struct CefMainArgs {
  CefInstanceHandle instance = nullptr;
};

struct CefSettings {
  // Both must be set: this layer has no other way of running.
  bool single_process = false;
  bool multi_threaded_message_loop = false;
  // No effect: the browser never sees this process's command line, and it brings its own resources.
  bool command_line_args_disabled = false;
  bool pack_loading_disabled = false;
  // Where the DLL notes why the browser did not start or ended, and the page's uncaught errors. Empty: nowhere.
  CefString log_file;
};

// Valid only during CefApp::OnRegisterCustomSchemes.
class CefSchemeRegistrar : public virtual CefBase {
 public:
  // Lets documents of the synthetic origin use "scheme://..." in fetch, XMLHttpRequest and the attributes src, href and
  // data. A document loaded that way has no origin and gets no extension. Only plain schemes are offered: false when a
  // flag is set, or the name is taken.
  virtual bool AddCustomScheme(const CefString& scheme, bool is_standard, bool is_local, bool is_display_isolated) = 0;
};

// Replaces the browser's own texts and pictures. An installed browser cannot be told to, so it is never called.
class CefResourceBundleHandler : public virtual CefBase {
 public:
  virtual bool GetLocalizedString(int message_id, CefString& text) = 0;
  virtual bool GetDataResource(int resource_id, void*& data, size_t& size) = 0;
};

// Each operation is called once, before CefInitialize returns.
class CefBrowserProcessHandler : public virtual CefBase {
 public:
  // On the thread of CefInitialize, with all the switches that the browser program is about to get.
  virtual void OnBeforeChildProcessLaunch(const CefRefPtr<CefCommandLine>& /*command_line*/) {}
  // UI thread.
  virtual void OnContextInitialized() {}
  // IO thread.
  virtual void OnRenderProcessThreadCreated(const CefRefPtr<CefListValue>& /*extra_info*/) {}
};

// Renderer thread.
class CefRenderProcessHandler : public virtual CefBase {
 public:
  // Once, before CefInitialize returns: the time for CefRegisterExtension.
  virtual void OnWebKitInitialized() {}

  // A document of the synthetic origin is gone, also when its browser closes and at CefShutdown.
  virtual void OnContextReleased(const CefRefPtr<CefBrowser>& /*browser*/, const CefRefPtr<CefFrame>& /*frame*/,
                                 const CefRefPtr<CefV8Context>& /*context*/) {}

  // A message that was sent to PID_RENDERER. Never nested in another. True means handled.
  virtual bool OnProcessMessageReceived(const CefRefPtr<CefBrowser>& /*browser*/, CefProcessId /*source*/,
                                        const CefRefPtr<CefProcessMessage>& /*message*/) {
    return false;
  }
};

// The program's side of the DLL, held from CefInitialize to CefShutdown. Called on the thread of CefInitialize.
class CefApp : public virtual CefBase {
 public:
  // The command line starts empty, like the process type. What is appended goes to the browser program.
  virtual void OnBeforeCommandLineProcessing(const CefString& /*process_type*/,
                                             const CefRefPtr<CefCommandLine>& /*command_line*/) {}
  virtual void OnRegisterCustomSchemes(const CefRefPtr<CefSchemeRegistrar>& /*registrar*/) {}
  virtual CefRefPtr<CefResourceBundleHandler> GetResourceBundleHandler() { return nullptr; }
  virtual CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() { return nullptr; }
  virtual CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() { return nullptr; }
};

// Would run this process as one of the browser's helpers. The installed browser has its own, so the answer is always
// -1: go on as the main process.
extern "C" int CefExecuteProcess(const CefMainArgs& args, const CefRefPtr<CefApp>& app);

// Starts the threads and the browser program, without waiting for the latter to come up. False at once, with nothing
// held, when no browser is installed or it cannot be started, and when the DLL is running already. Not from DllMain.
extern "C" bool CefInitialize(const CefMainArgs& args, const CefSettings& settings, const CefRefPtr<CefApp>& app);

// Closes the browsers, ends the browser program, deletes its profile, joins every thread and releases every object of
// the caller, whose module may then be unloaded. Call it on the thread of CefInitialize, holding no lock that a
// callback takes; messages sent to that thread's windows are served meanwhile. It does nothing when the DLL is not
// running, and CefInitialize may follow it.
extern "C" void CefShutdown();
