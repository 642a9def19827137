// A small host of libcef.dll: cef_host_probe SITE_FOLDER LOG_FILE [SWITCH...]. It takes commands from its input and
// prints what it is told by the DLL, each as a line of JSON. The end of the input shuts it down. See host.py.

#include "base/native/windows.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "cef/app.h"
#include "cef/client.h"
#include "cef/task.h"

namespace {

using Json = nlohmann::json;
using Value = CefRefPtr<CefV8Value>;
using Browser = CefRefPtr<CefBrowser>;
using Frame = CefRefPtr<CefFrame>;
using Message = CefRefPtr<CefProcessMessage>;

constexpr UINT kCommandMessage = WM_APP;
constexpr wchar_t kWindowClass[] = L"CefHostProbe";

// Each document hands over a function through which the host runs scripts in it.
constexpr wchar_t kExtension[] =
    LR"(var probe = {};
        (function() {
          native function Send(); native function Describe(); native function Echo(); native function Throw();
          native function Unhandled(); native function CallNow(); native function Relay(); native function Keep();
          Object.assign(probe, {Send, Describe, Echo, Throw, Unhandled, CallNow, Relay});
          if (self !== top) return;
          Keep((name, values) => name === 'relayed' ? probe.onRelayed(values) : (0, eval)(values[0]));
        })();)";

std::filesystem::path site;
std::atomic<int> living_objects = 0;
std::mutex browsers_mutex;
std::map<int, Browser> browsers;  // Kept beyond their end on purpose.

std::string Narrow(const CefString& text) {
  const std::u8string utf8 = std::filesystem::path(std::wstring(text.data(), text.size())).u8string();
  return {utf8.begin(), utf8.end()};
}
std::wstring Wide(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end())).wstring();
}

void Print(const char* event, Json fields = Json::object()) {
  static std::mutex mutex;
  fields["event"] = event;
  fields["thread"] = CefCurrentlyOn(TID_UI)         ? "ui"
                     : CefCurrentlyOn(TID_IO)       ? "io"
                     : CefCurrentlyOn(TID_RENDERER) ? "renderer"
                                                    : "other";
  const std::lock_guard lock(mutex);
  std::puts(fields.dump().c_str());
  std::fflush(stdout);
}

void Print(const char* event, const Browser& browser, Json fields = Json::object()) {
  fields["browser"] = browser->GetIdentifier();
  Print(event, std::move(fields));
}

template <typename... Interfaces>
class Counted : public CefRefCounted<Interfaces...> {
 public:
  Counted() { ++living_objects; }
  ~Counted() override { --living_objects; }
};

Json Describe(const Value& value) {
  if (!value) return "no value";
  if (value->IsUndefined()) return "undefined";
  if (value->IsNull()) return nullptr;
  if (value->IsBool()) return value->GetBoolValue();
  if (value->IsInt()) return value->GetIntValue();
  if (value->IsDouble()) return "double " + std::to_string(value->GetDoubleValue());
  if (value->IsString()) return "string " + Narrow(value->GetStringValue());
  if (value->IsFunction()) return "function";
  if (!value->IsArray()) return "object";
  Json elements = Json::array();
  for (int i = 0; i < value->GetArrayLength(); ++i) elements.push_back(Describe(value->GetValue(i)));
  return elements;
}

void Fill(const CefRefPtr<CefListValue>& list, const Value& array) {
  list->SetSize(array->GetArrayLength());
  for (int i = 0; i < array->GetArrayLength(); ++i) {
    const Value value = array->GetValue(i);
    if (value->IsBool()) list->SetBool(i, value->GetBoolValue());
    if (value->IsDouble()) list->SetDouble(i, value->GetDoubleValue());
    if (value->IsInt()) list->SetInt(i, value->GetIntValue());
    if (value->IsString()) list->SetString(i, value->GetStringValue());
    if (!value->IsArray()) continue;
    const auto inner = CefListValue::Create();
    Fill(inner, value);
    list->SetList(i, inner);
  }
}

Value ArrayOf(const CefRefPtr<CefListValue>& list) {
  const Value array = CefV8Value::CreateArray(list->GetSize());
  for (size_t i = 0; i < list->GetSize(); ++i) {
    const CefValueType type = list->GetType(i);
    array->SetValue(i, type == VTYPE_BOOL     ? CefV8Value::CreateBool(list->GetBool(i))
                       : type == VTYPE_INT    ? CefV8Value::CreateInt(list->GetInt(i))
                       : type == VTYPE_DOUBLE ? CefV8Value::CreateDouble(list->GetDouble(i))
                       : type == VTYPE_STRING ? CefV8Value::CreateString(list->GetString(i))
                       : type == VTYPE_LIST   ? ArrayOf(list->GetList(i))
                                              : CefV8Value::CreateNull());
  }
  return array;
}

CefRefPtr<CefResourceHandler> ServeFile(const std::filesystem::path& path) {
  const std::map<std::wstring, CefString> types = {{L".html", L"text/html"}, {L".js", L"text/javascript"}};
  const auto reader = CefStreamReader::CreateForFile(path.c_str());
  if (!reader) return nullptr;
  return new CefStreamResourceHandler(types.contains(path.extension()) ? types.at(path.extension()) : L"", reader);
}

class StalledHandler final : public Counted<CefResourceHandler> {
  bool ProcessRequest(const CefRefPtr<CefRequest>&, const CefRefPtr<CefCallback>& callback) override {
    callback_ = callback;
    return true;
  }
  void GetResponseHeaders(const CefRefPtr<CefResponse>&, int64_t&, CefString&) override {}
  bool ReadResponse(void*, int, int&, const CefRefPtr<CefCallback>&) override { return false; }

  CefRefPtr<CefCallback> callback_;
};

class LocalFiles final : public Counted<CefSchemeHandlerFactory> {
  CefRefPtr<CefResourceHandler> Create(const Browser&, const Frame&, const CefString&,
                                       const CefRefPtr<CefRequest>& request) override {
    Print("scheme_request", {{"url", Narrow(request->GetURL())}});
    return ServeFile(request->GetURL().c_str() + std::wcslen(L"local://"));
  }
};

class App final : public Counted<CefApp, CefRenderProcessHandler, CefV8Handler> {
  void OnBeforeCommandLineProcessing(const CefString&, const CefRefPtr<CefCommandLine>& switches) override {
    const auto own = CefCommandLine::CreateCommandLine();
    own->InitFromString(GetCommandLineW());
    if (own->HasSwitch(L"remotedebug")) switches->AppendSwitchWithValue(L"remote-debugging-port", L"0");
    switches->AppendSwitch(L"disable-gpu");
    switches->AppendSwitchWithValue(L"user-agent", L"a \"probe\" \\");
  }
  void OnRegisterCustomSchemes(const CefRefPtr<CefSchemeRegistrar>& registrar) override {
    registrar->AddCustomScheme(L"local", false, false, false);
  }
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }
  void OnWebKitInitialized() override { CefRegisterExtension(L"probe", kExtension, this); }

  void OnContextReleased(const Browser& browser, const Frame&, const CefRefPtr<CefV8Context>& context) override {
    std::erase_if(kept_, [&](const auto& entry) { return entry.second.first->IsSame(context); });
    Print("context_released", browser, {{"can_enter", context->Enter()}});
  }

  bool OnProcessMessageReceived(const Browser& browser, CefProcessId, const Message& message) override {
    Value result;
    if (kept_.contains(browser->GetIdentifier())) {
      const auto [context, function] = kept_[browser->GetIdentifier()];
      const Value arguments[] = {CefV8Value::CreateString(message->GetName()), ArrayOf(message->GetArgumentList())};
      context->Enter();
      result = function->ExecuteFunction(nullptr, arguments);
      context->Exit();
    }
    Print("result", browser, {{"name", Narrow(message->GetName())}, {"value", Describe(result)}});
    return true;
  }

  bool Execute(const CefString& name, const Value&, const CefV8ValueList& arguments, Value& result,
               CefString& exception) override {
    const auto context = CefV8Context::GetCurrentContext();
    const Browser browser = context->GetBrowser();
    if (name == L"Keep") kept_[browser->GetIdentifier()] = {context, arguments[0]};
    if (name == L"Describe") Print("described", browser, {{"value", Describe(arguments[0])}});
    if (name == L"Echo" || name == L"Unhandled") result = arguments[0];
    if (name == L"Throw") exception = arguments[0]->GetStringValue();
    if (name == L"CallNow") result = arguments[0]->ExecuteFunction(nullptr, {});
    if (name == L"Send" || name == L"Relay") {
      const Message message = CefProcessMessage::Create(name == L"Send" ? arguments[1]->GetStringValue() : L"relayed");
      Fill(message->GetArgumentList(), arguments[0]);
      browser->SendProcessMessage(PID_BROWSER, message);
    }
    return name != L"Unhandled";
  }

  std::map<int, std::pair<CefRefPtr<CefV8Context>, Value>> kept_;
};

class Client final : public Counted<CefClient, CefLifeSpanHandler, CefLoadHandler, CefDisplayHandler, CefRequestHandler,
                                    CefContextMenuHandler> {
 public:
  explicit Client(HWND window) : window_(window) {}
  ~Client() override { Print("client_dropped"); }

 private:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }

  HWND WindowOf(const Browser& browser) const {
    return browser->IsPopup() ? browser->GetHost()->GetWindowHandle() : window_;
  }

  bool OnBeforePopup(const Browser& opener, const Frame&, const CefString& url, const CefString& name,
                     CefWindowInfo& window_info) override {
    window_info = {.style = WS_POPUP, .x = 800, .y = 100, .width = 300, .height = 200};
    Print("popup", opener, {{"url", Narrow(url)}, {"name", Narrow(name)}});
    return name == L"refused";
  }
  void OnAfterCreated(const Browser& browser) override {
    if (const std::lock_guard lock(browsers_mutex); true) browsers[browser->GetIdentifier()] = browser;
    Print("created", browser, {{"popup", browser->IsPopup()}});
  }
  bool DoClose(const Browser& browser) override {
    Print("do_close", browser);
    return false;
  }
  void OnBeforeClose(const Browser& browser) override {
    Print("closed", browser,
          {{"name", Narrow(browser->GetMainFrame()->GetName())}, {"has_window", IsWindow(WindowOf(browser)) != FALSE}});
  }

  void OnLoadEnd(const Browser& browser, const Frame& frame, int status) override {
    ShowWindow(WindowOf(browser), SW_SHOWNORMAL);
    Print("loaded", browser, {{"main", frame->IsMain()}, {"status", status}});
  }
  void OnLoadError(const Browser& browser, const Frame& frame, CefErrorCode code, const CefString&,
                   const CefString& url) override {
    Print("load_error", browser, {{"main", frame->IsMain()}, {"code", code}, {"url", Narrow(url)}});
  }
  void OnRenderProcessTerminated(const Browser& browser, CefTerminationStatus status) override {
    Print("terminated", browser, {{"crashed", status == TS_PROCESS_CRASHED}});
  }
  void OnTitleChange(const Browser& browser, const CefString& title) override {
    SetWindowTextW(WindowOf(browser), title.c_str());
    Print("title", browser, {{"text", Narrow(title)}});
  }
  void OnBeforeContextMenu(const Browser& browser, const Frame&, const CefRefPtr<CefMenuModel>&) override {
    Print("context_menu", browser);
  }

  // The site's files are served under any host name.
  CefRefPtr<CefResourceHandler> GetResourceHandler(const Browser& browser, const Frame&,
                                                   const CefRefPtr<CefRequest>& request) override {
    const std::string url = Narrow(request->GetURL());
    Print("request", browser, {{"url", url}});
    if (url.ends_with("/stalled")) return new StalledHandler;
    return ServeFile(site / url.substr(url.rfind('/') + 1));
  }

  bool OnProcessMessageReceived(const Browser& browser, CefProcessId, const Message& message) override {
    const auto list = message->GetArgumentList();
    if (message->GetName() == L"relayed") return browser->SendProcessMessage(PID_RENDERER, message);
    if (message->GetName() == L"move")
      return SetWindowPos(window_, nullptr, list->GetInt(0), list->GetInt(1), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Print("message", browser, {{"name", Narrow(message->GetName())}, {"text", Narrow(list->GetString(0))}});
    return true;
  }

  const HWND window_;
};

class PrintingTask final : public Counted<CefTask> {
  void Execute() override { Print("task"); }
};

void Open(const std::wstring& url) {
  HWND window = CreateWindowExW(0, kWindowClass, L"", WS_POPUP | WS_CLIPCHILDREN, 100, 100, 600, 400, nullptr, nullptr,
                                nullptr, nullptr);
  const CefWindowInfo info = {.style = WS_CHILD | WS_VISIBLE, .width = 600, .height = 400, .parent_window = window};
  if (!CefBrowserHost::CreateBrowser(info, new Client(window), url, {})) Print("refused");
  CefAddCrossOriginWhitelistEntry(url, L"http", L"localhost", true);
}

void Obey(const Json& command) {
  const std::string name = command["command"];
  if (name == "open") return Open(Wide(command["url"]));
  if (name == "post") return static_cast<void>(CefPostTask(command["thread"], new PrintingTask));

  Browser browser;
  if (const std::lock_guard lock(browsers_mutex); true) browser = browsers.at(command["browser"]);
  HWND top = GetAncestor(browser->GetHost()->GetWindowHandle(), GA_ROOT);
  if (name == "navigate") browser->GetMainFrame()->LoadURL(Wide(command["url"]));
  if (name == "close") browser->GetHost()->CloseBrowser(false);
  if (name == "destroy") DestroyWindow(top);
  if (name == "resize")
    SetWindowPos(top, nullptr, 0, 0, command["width"], command["height"], SWP_NOMOVE | SWP_NOZORDER);
  if (name != "run") return;
  const Message message = CefProcessMessage::Create(Wide(command["name"]));
  message->GetArgumentList()->SetString(0, Wide(command["script"]));
  for (int i = 0; i < command["times"]; ++i) browser->SendProcessMessage(PID_RENDERER, message);
}

LRESULT CALLBACK WindowProc(HWND window, UINT id, WPARAM wparam, LPARAM lparam) {
  if (id == WM_SIZE) MoveWindow(GetWindow(window, GW_CHILD), 0, 0, LOWORD(lparam), HIWORD(lparam), TRUE);
  if (id == WM_SETFOCUS && GetWindow(window, GW_CHILD))
    PostMessageW(GetWindow(window, GW_CHILD), WM_SETFOCUS, wparam, 0);
  if (id == WM_DESTROY) Print("window_destroyed");
  return DefWindowProcW(window, id, wparam, lparam);
}

void ObeyInput() {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = WindowProc;
  window_class.lpszClassName = kWindowClass;
  RegisterClassW(&window_class);
  MSG message;
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // Makes the queue.

  const std::jthread reader([thread = GetCurrentThreadId()] {
    for (std::string line; std::getline(std::cin, line);)
      PostThreadMessageW(thread, kCommandMessage, 0, reinterpret_cast<LPARAM>(new Json(Json::parse(line))));
    PostThreadMessageW(thread, WM_QUIT, 0, 0);
  });
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == kCommandMessage) Obey(*std::unique_ptr<Json>(reinterpret_cast<Json*>(message.lParam)));
    DispatchMessageW(&message);
  }
}

}  // namespace

int wmain(int, wchar_t** arguments) {
  site = arguments[1];
  const CefSettings settings = {.single_process = true, .multi_threaded_message_loop = true, .log_file = arguments[2]};
  const bool started = CefInitialize({}, settings, new App);
  CefRegisterSchemeHandlerFactory(L"local", L"", new LocalFiles);
  Print("initialized", {{"started", started}});
  if (started) ObeyInput();
  CefShutdown();

  bool still_sends = CefPostTask(TID_UI, new PrintingTask);
  for (const auto& [id, browser] : browsers)
    still_sends |= browser->SendProcessMessage(PID_RENDERER, CefProcessMessage::Create(L"late"));
  Print("shut_down", {{"living_objects", living_objects.load()}, {"still_sends", still_sends}});
  return 0;
}
