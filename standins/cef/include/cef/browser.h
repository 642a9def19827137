#pragma once

#include <cstdint>

#include "cef/base.h"
#include "cef/process_message.h"
#include "cef/string.h"

class CefBrowserHost;
class CefClient;

// The window to make for a browser: a child of `parent_window` when the style has WS_CHILD.
struct CefWindowInfo {
  uint32_t ex_style = 0;
  uint32_t style = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  CefWindowHandle parent_window = nullptr;
  bool transparent_painting = false;  // No effect: where a page has no background it is white.
};

enum CefState { STATE_DEFAULT, STATE_ENABLED, STATE_DISABLED };

struct CefBrowserSettings {
  CefState plugins = STATE_DEFAULT;  // No effect: today's browsers have no plugins.
};

// A page's top document or one of its inner frames. Any thread.
class CefFrame : public virtual CefBase {
 public:
  virtual bool IsMain() = 0;
  // For a popup's main frame, the name given to window.open. Still known in OnBeforeClose.
  virtual CefString GetName() = 0;
  // Only queues the navigation.
  virtual void LoadURL(const CefString& url) = 0;
};

// One page with its window. Any thread; no operation blocks or calls back. A browser may be kept after it has closed,
// and after CefShutdown: it then does nothing.
class CefBrowser : public virtual CefBase {
 public:
  virtual CefRefPtr<CefBrowserHost> GetHost() = 0;
  virtual CefRefPtr<CefFrame> GetMainFrame() = 0;
  // Positive, and never given out twice.
  virtual int GetIdentifier() = 0;
  virtual bool IsSame(const CefRefPtr<CefBrowser>& other) = 0;
  virtual bool IsPopup() = 0;

  // Queues a copy of the message and waits for nothing, so it may be called under any lock. Messages arrive in order:
  // PID_RENDERER at the CefRenderProcessHandler, PID_BROWSER at the CefClient. False once the browser has closed.
  virtual bool SendProcessMessage(CefProcessId target, const CefRefPtr<CefProcessMessage>& message) = 0;
};

// The window side of a browser. Any thread.
class CefBrowserHost : public virtual CefBase {
 public:
  // Queues the creation. The window is made on the UI thread, which needs the parent's thread to pump its messages;
  // then OnAfterCreated is called. If the page cannot be opened after that, OnRenderProcessTerminated or OnLoadError
  // says so. False when the DLL is not running, the browser program has died, or the client is null.
  //
  // The origin of `url` becomes the synthetic origin of this browser and of its popups: only documents of that origin
  // get the registered extensions, and a request to it that no handler serves fails without reaching the network.
  static bool CreateBrowser(const CefWindowInfo& window_info, const CefRefPtr<CefClient>& client, const CefString& url,
                            const CefBrowserSettings& settings);

  // The child window that shows the page, or a popup's own top-level window. Null after OnBeforeClose.
  // Posting WM_SETFOCUS to it gives it the keyboard.
  virtual CefWindowHandle GetWindowHandle() = 0;

  // Queues a call of CefLifeSpanHandler::DoClose. The page is never asked, so `force` changes nothing.
  virtual void CloseBrowser(bool force) = 0;

  // Says that the parent is about to destroy the window, so that nothing more is painted into it.
  virtual void ParentWindowWillClose() = 0;
};

extern "C" bool LibCefCreateBrowser(const CefWindowInfo& window_info, const CefRefPtr<CefClient>& client,
                                    const CefString& url, const CefBrowserSettings& settings);

inline bool CefBrowserHost::CreateBrowser(const CefWindowInfo& window_info, const CefRefPtr<CefClient>& client,
                                          const CefString& url, const CefBrowserSettings& settings) {
  return LibCefCreateBrowser(window_info, client, url, settings);
}
