#pragma once

#include "cef/base.h"
#include "cef/browser.h"
#include "cef/process_message.h"
#include "cef/resource.h"
#include "cef/string.h"

// UI thread.
class CefLifeSpanHandler : public virtual CefBase {
 public:
  // The page opens a window. `window_info` describes a visible, framed one and may be changed. False lets the popup be
  // created, with the opener's client; true refuses it.
  virtual bool OnBeforePopup(const CefRefPtr<CefBrowser>& /*opener*/, const CefRefPtr<CefFrame>& /*frame*/,
                             const CefString& /*target_url*/, const CefString& /*target_frame_name*/,
                             CefWindowInfo& /*window_info*/) {
    return false;
  }

  // The browser and its window exist; nothing has been loaded yet.
  virtual void OnAfterCreated(const CefRefPtr<CefBrowser>& /*browser*/) {}

  // Follows CloseBrowser, and WM_CLOSE to a popup. True: the client sees to it that the window is destroyed.
  // False: a popup's window is destroyed, and a child window's top-level window is posted WM_CLOSE.
  virtual bool DoClose(const CefRefPtr<CefBrowser>& /*browser*/) { return false; }

  // The last call for a browser, right before it drops its client. A popup's window still exists, so that its placement
  // can be read. A child window that its parent destroyed is gone already, and DestroyWindow does not wait for this
  // call. CefShutdown makes it for every browser that is still open.
  virtual void OnBeforeClose(const CefRefPtr<CefBrowser>& /*browser*/) {}
};

enum CefErrorCode {
  ERR_FAILED = -2,
  ERR_ABORTED = -3,  // Another navigation took over, or the answer was no document; the old page stays.
};

enum CefTerminationStatus {
  TS_ABNORMAL_TERMINATION,  // The browser program ended, never answered, or could not open the page.
  TS_PROCESS_CRASHED,       // The page's own process crashed or was killed.
};

// UI thread.
class CefLoadHandler : public virtual CefBase {
 public:
  // A main frame has loaded; inner frames are not reported. Does not follow OnLoadError.
  virtual void OnLoadEnd(const CefRefPtr<CefBrowser>& /*browser*/, const CefRefPtr<CefFrame>& /*frame*/,
                         int /*http_status*/) {}

  // A frame's document could not be loaded.
  virtual void OnLoadError(const CefRefPtr<CefBrowser>& /*browser*/, const CefRefPtr<CefFrame>& /*frame*/,
                           CefErrorCode /*code*/, const CefString& /*error_text*/, const CefString& /*failed_url*/) {}

  // The page is gone for good. OnBeforeClose follows without DoClose, the browser's window is destroyed, and a child
  // window's top-level window is posted WM_CLOSE.
  virtual void OnRenderProcessTerminated(const CefRefPtr<CefBrowser>& /*browser*/, CefTerminationStatus /*status*/) {}
};

// UI thread.
class CefDisplayHandler : public virtual CefBase {
 public:
  virtual void OnTitleChange(const CefRefPtr<CefBrowser>& /*browser*/, const CefString& /*title*/) {}
};

// The entries of a context menu. This layer offers none, so no menu is ever shown.
class CefMenuModel : public virtual CefBase {
 public:
  virtual bool Clear() = 0;
};

// UI thread.
class CefContextMenuHandler : public virtual CefBase {
 public:
  virtual void OnBeforeContextMenu(const CefRefPtr<CefBrowser>& /*browser*/, const CefRefPtr<CefFrame>& /*frame*/,
                                   const CefRefPtr<CefMenuModel>& /*model*/) {}
};

// IO thread. The DLL's last reference to a request handler is still dropped on the UI thread.
class CefRequestHandler : public virtual CefBase {
 public:
  // Asked for every http and https request of the page. After null a request to the synthetic origin fails, and any
  // other goes to the network.
  virtual CefRefPtr<CefResourceHandler> GetResourceHandler(const CefRefPtr<CefBrowser>& /*browser*/,
                                                           const CefRefPtr<CefFrame>& /*frame*/,
                                                           const CefRefPtr<CefRequest>& /*request*/) {
    return nullptr;
  }
};

// The owner's side of a browser and of its popups, each of which holds it until OnBeforeClose. UI thread.
class CefClient : public virtual CefBase {
 public:
  virtual CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() { return nullptr; }
  virtual CefRefPtr<CefDisplayHandler> GetDisplayHandler() { return nullptr; }
  virtual CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() { return nullptr; }
  virtual CefRefPtr<CefLoadHandler> GetLoadHandler() { return nullptr; }
  virtual CefRefPtr<CefRequestHandler> GetRequestHandler() { return nullptr; }

  // A message that was sent to PID_BROWSER. True means handled.
  virtual bool OnProcessMessageReceived(const CefRefPtr<CefBrowser>& /*browser*/, CefProcessId /*source*/,
                                        const CefRefPtr<CefProcessMessage>& /*message*/) {
    return false;
  }
};
