// The exports that need the running layer. Those that only make an object stand beside its class in objects/.

#include "cef/app.h"
#include "cef/task.h"
#include "page/browser.h"
#include "page/runtime.h"
#include "support/text.h"

namespace {

class RunningLayer {
 public:
  // Never destroyed: a process that exits without CefShutdown has lost the threads already.
  static RunningLayer& Instance() {
    static auto* const instance = new RunningLayer;
    return *instance;
  }

  std::shared_ptr<Runtime> Get() {
    const std::lock_guard lock(mutex_);
    return runtime_;
  }

  void Set(std::shared_ptr<Runtime> runtime) {
    const std::lock_guard lock(mutex_);
    runtime_ = std::move(runtime);
  }

 private:
  std::mutex mutex_;
  std::shared_ptr<Runtime> runtime_;
};

// Null unless the layer runs.
std::shared_ptr<Runtime> Running() { return RunningLayer::Instance().Get(); }

TaskThread& ThreadOf(Runtime& runtime, CefThreadId id) {
  return id == TID_UI ? runtime.ui : id == TID_IO ? runtime.io : runtime.renderer;
}

}  // namespace

int CefExecuteProcess(const CefMainArgs& /*args*/, const CefRefPtr<CefApp>& /*app*/) { return -1; }

bool CefInitialize(const CefMainArgs& /*args*/, const CefSettings& settings, const CefRefPtr<CefApp>& app) {
  if (Running() || !settings.single_process || !settings.multi_threaded_message_loop) return false;
  const auto runtime = std::make_shared<Runtime>(settings);
  if (!runtime->Start(app ? app : CefRefPtr<CefApp>(new CefRefCounted<CefApp>))) return false;
  RunningLayer::Instance().Set(runtime);
  runtime->Announce();
  return true;
}

void CefShutdown() {
  const auto runtime = Running();
  if (!runtime) return;
  runtime->Stop();
  RunningLayer::Instance().Set(nullptr);
}

bool CefCurrentlyOn(CefThreadId thread) {
  const auto runtime = Running();
  return runtime && ThreadOf(*runtime, thread).IsCurrent();
}

bool CefPostTask(CefThreadId thread, const CefRefPtr<CefTask>& task) {
  const auto runtime = Running();
  return runtime && task && ThreadOf(*runtime, thread).Post([task] { task->Execute(); });
}

bool CefRegisterExtension(const CefString& name, const CefString& source, const CefRefPtr<CefV8Handler>& handler) {
  const auto runtime = Running();
  return runtime && runtime->renderer.IsCurrent() && runtime->bridge.AddExtension(name, source, handler);
}

bool CefRegisterSchemeHandlerFactory(const CefString& scheme, const CefString& domain,
                                     const CefRefPtr<CefSchemeHandlerFactory>& factory) {
  const auto runtime = Running();
  return runtime && domain.empty() && runtime->requests.SetSchemeFactory(ToUtf8(scheme), factory);
}

bool CefAddCrossOriginWhitelistEntry(const CefString& source_origin, const CefString& target_protocol,
                                     const CefString& target_domain, bool allow_subdomains) {
  const auto runtime = Running();
  const Url source(ToUtf8(source_origin));
  if (!runtime || source.origin.empty()) return false;
  runtime->requests.cross_origin_rules().Add(
      {source.origin, ToLowerAscii(ToUtf8(target_protocol)), ToLowerAscii(ToUtf8(target_domain)), allow_subdomains});
  return true;
}

bool LibCefCreateBrowser(const CefWindowInfo& window_info, const CefRefPtr<CefClient>& client, const CefString& url,
                         const CefBrowserSettings& /*settings*/) {
  const auto runtime = Running();
  return runtime && runtime->browsers.QueueCreation(window_info, client, url);
}

CefV8Context* LibCefCurrentV8Context() {
  const auto runtime = Running();
  return runtime && runtime->renderer.IsCurrent() ? runtime->bridge.current_context() : nullptr;
}
