#pragma once

#include "base/text/string.h"
#include "cef/client.h"
#include "log/trace.h"
#include "ui/cef/task_pool.h"
#include "ui/windows/listeners.h"
#include "ui/windows/subscription_token.h"
#include "ui/windows/win32/dialog_set.h"

// How a host window appears once its page has loaded.
struct KivUiAppearance {
  int show_command = SW_SHOWNORMAL;
  bool announce = false;  // It is a toaster, which slides in by itself.
};

// The client of one host window's browser and of that page's popups: it keeps them, carries out their commands, and
// passes their other messages and their requests on to its listeners. The host window and the browsers share it. Its
// last release waits for the running tasks, so that must not come from one.
class KivUiCefHandler final : public CefRefCounted<CefClient, CefLifeSpanHandler, CefContextMenuHandler,
                                                   CefRequestHandler, CefLoadHandler, CefDisplayHandler>,
                              public KivUiTaskPool {
 public:
  KivUiCefHandler(HWND host_window, KivUiAppearance appearance) : host_window_(host_window), appearance_(appearance) {}
  ~KivUiCefHandler() override {
    dialogs_.CancelAll();
    Stop();
  }

  // Any thread may call these.
  KivBasResult AddListener(KivUiCefHandlerListener& listener, KivUiSubscription& token);
  CefRefPtr<CefBrowser> GetMainBrowser();
  KivBasResult SendToPage(KivBasStringView name, KivBasStringView json);
  void CloseAllBrowsers(bool force);
  bool is_closing() const { return closing_; }

  CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  bool OnProcessMessageReceived(const CefRefPtr<CefBrowser>& browser, CefProcessId,
                                const CefRefPtr<CefProcessMessage>& message) override;

  bool OnBeforePopup(const CefRefPtr<CefBrowser>&, const CefRefPtr<CefFrame>&, const CefString&,
                     const CefString& target_frame_name, CefWindowInfo& window_info) override;
  void OnAfterCreated(const CefRefPtr<CefBrowser>& browser) override;
  bool DoClose(const CefRefPtr<CefBrowser>& browser) override;
  void OnBeforeClose(const CefRefPtr<CefBrowser>& browser) override;

  void OnBeforeContextMenu(const CefRefPtr<CefBrowser>&, const CefRefPtr<CefFrame>&,
                           const CefRefPtr<CefMenuModel>& model) override {
    model->Clear();
  }
  CefRefPtr<CefResourceHandler> GetResourceHandler(const CefRefPtr<CefBrowser>&, const CefRefPtr<CefFrame>&,
                                                   const CefRefPtr<CefRequest>& request) override;

  void OnLoadEnd(const CefRefPtr<CefBrowser>& browser, const CefRefPtr<CefFrame>& frame, int) override;
  void OnLoadError(const CefRefPtr<CefBrowser>& browser, const CefRefPtr<CefFrame>& frame, CefErrorCode code,
                   const CefString& error_text, const CefString& failed_url) override;
  void OnRenderProcessTerminated(const CefRefPtr<CefBrowser>& browser, CefTerminationStatus status) override;
  void OnTitleChange(const CefRefPtr<CefBrowser>& browser, const CefString& title) override;

 private:
  using Browsers = KivBasVector<CefRefPtr<CefBrowser>>;

  KivBasResult RunTask(KivUiCefHandlerTask& task, uint32_t) override;
  void OnTaskDropped(KivUiCefHandlerTask& task) override { Unweigh(task); }
  // When the task has run or goes without running.
  void Unweigh(KivUiCefHandlerTask& task);
  KivBasResult RemoveListener(KivUiCefHandlerListener& listener) { return listeners_.Remove(listener); }
  KivBasResult CopyPopups(Browsers& popups);
  bool IsMainBrowser(CefBrowser& browser) const { return browser.GetIdentifier() == main_browser_id_; }
  HWND TopWindowOf(CefBrowser& browser) const;
  void ReportFailure();

  KivUiListenerList<KivUiCefHandlerListener> listeners_;
  const KivNamedLogger logger_{L".CEFHANDLER"};
  const HWND host_window_;
  const KivUiAppearance appearance_;
  std::atomic<bool> closing_ = false;
  KivUiDialogSet dialogs_;             // Those of the page and its popups, which end as cancelled when the page closes.
  std::atomic<uint64_t> waiting_ = 0;  // The weight of the tasks that wait for a thread or run on one.

  // Only the browser's UI thread uses these two.
  int main_browser_id_ = 0;
  bool start_page_loaded_ = false;

  KivBasCriticalSection browsers_lock_;
  CefRefPtr<CefBrowser> main_browser_;
  Browsers popups_;
};
