#include "page/runtime.h"

#include "support/text.h"

namespace {

class SchemeRegistrar final : public CefRefCounted<CefSchemeRegistrar> {
 public:
  explicit SchemeRegistrar(RequestRouter& requests) : requests_(requests) {}

  bool AddCustomScheme(const CefString& scheme, bool is_standard, bool is_local, bool is_display_isolated) override {
    return !is_standard && !is_local && !is_display_isolated && requests_.AddScheme(ToUtf8(scheme));
  }

 private:
  RequestRouter& requests_;
};

}  // namespace

Runtime::Runtime(const CefSettings& settings) : log(ViewOf(settings.log_file)) {}

bool Runtime::Start(const CefRefPtr<CefApp>& app) {
  const std::optional<std::wstring> program = FindInstalledBrowser();
  if (!program) {
    log.Write("Neither Edge nor Chrome is installed for all users.");
    return false;
  }
  const CefRefPtr<CefCommandLine> switches = CefCommandLine::CreateCommandLine();
  app->OnBeforeCommandLineProcessing(L"", switches);
  app->OnRegisterCustomSchemes(new SchemeRegistrar(requests));

  BrowserPipes pipes;
  if (!process_.Start(*program, switches, app->GetBrowserProcessHandler(), pipes)) {
    const std::string error = std::to_string(GetLastError());
    log.Write("The browser " + ToUtf8(*program) + " could not be started: error " + error);
    return false;
  }
  app_ = app;
  for (TaskThread* thread : {&ui, &io, &renderer}) thread->Start();
  connection.Start(std::move(pipes));
  browsers.Start();
  return true;
}

void Runtime::Announce() {
  if (const CefRefPtr<CefBrowserProcessHandler> handler = app_->GetBrowserProcessHandler()) {
    ui.PostAndWait([&] { handler->OnContextInitialized(); });
    io.PostAndWait([&] { handler->OnRenderProcessThreadCreated(CefListValue::Create()); });
  }
  const CefRefPtr<CefRenderProcessHandler> handler = app_->GetRenderProcessHandler();
  renderer.PostAndWait([&] { bridge.Start(handler); });
}

// The UI thread stops last, because the others hand it the client's objects to release.
void Runtime::Stop() {
  ui.PostAndWait([this] { browsers.CloseAll(); });
  renderer.PostAndWait([this] { bridge.Stop(); });
  io.PostAndWait([this] { requests.Stop(); });
  connection.Close();
  for (TaskThread* thread : {&renderer, &io, &ui}) thread->Stop();
  app_ = nullptr;
  process_.End();
  connection.Join();
}
