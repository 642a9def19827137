// Runs the interface library named by its argument with a scripted engine, and prints what the engine is asked as one
// JSON array a line. Each line of its input is raised as the event "script", but "release", which ends every command
// "hold". Its exit code is the result of Run.

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "api/subscribers.h"
#include "api/user_interface.h"
#include "base/json/json_writer.h"
#include "modules/class_ids.h"
#include "system/startup/framework.h"

namespace {

const KivBasFrameworkStatics framework_statics;

template <typename... Values>
void Print(const Values&... values) {
  static std::mutex mutex;
  KivBasVariantArray line;
  ((void)line.PushBack(values), ...);
  KivBasString text;
  KivBasStringA bytes;
  (void)KivBasJsonWriteArray(line, text);
  (void)bytes.AssignUtf8FromWide(text);
  const std::lock_guard guard(mutex);
  std::puts(bytes.CStr());
  std::fflush(stdout);
}

class ScriptedEngine final : public KivSetupEngine {
 public:
  KivBasResult GetInfo(KivBasStringView name, KivBasStringView product, KivBasStringBuffer json) override {
    return name == L"refused" ? BAS_E_NOT_INITIALIZED : json.Concat(name, L" of ", product);
  }

  KivBasResult SetParam(KivBasStringView name, KivBasStringView json, KivBasStringView product) override {
    Print(L"set", name, json, product);
    return BAS_OK;
  }

  KivBasResult RunCommand(KivBasStringView name, KivBasStringView json, KivBasStringView product) override {
    Print(L"run", name, json, product);
    if (name == L"raise") return Raise(product, L"raised", json);
    // Like an install, it goes on after the window has closed.
    if (name == L"flood") std::thread(&ScriptedEngine::Flood, this).detach();
    // It keeps its thread of the window, so that the page's next calls wait.
    if (name == L"hold") {
      std::unique_lock lock(hold_mutex_);
      released_.wait(lock, [&] { return is_released_; });
    }
    return BAS_OK;
  }

  KivBasResult Subscribe(KivSetupEventSink& sink, KivSetupSubscription& token) override {
    return subscribers_.Add(*this, sink, token);
  }
  KivBasResult Unsubscribe(KivBasRefObject* token) override { return subscribers_.Remove(token); }
  KivBasResult Initialize() override { return BAS_OK; }

  KivBasResult Raise(KivBasStringView source, KivBasStringView name, KivBasStringView json) {
    return subscribers_.Deliver(source, name, json);
  }

  void RaiseInput() {
    KivBasString script;
    for (std::string line; std::getline(std::cin, line) && Succeeded(script.AssignUtf8(line));) {
      if (line != "release") {
        (void)Raise(L"", L"script", script);
        continue;
      }
      const std::lock_guard lock(hold_mutex_);
      is_released_ = true;
      released_.notify_all();
    }
  }

 private:
  void Flood() {
    for (;; Sleep(1)) (void)Raise(L"", L"download_progress", L"{}");
  }

  KivSetupSubscribers subscribers_;
  std::mutex hold_mutex_;
  std::condition_variable released_;
  bool is_released_ = false;
};

template <typename Function>
Function* Export(HMODULE library, const char* name) {
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

}  // namespace

int wmain(int, wchar_t** arguments) {
  const HMODULE library = LoadLibraryExW(arguments[1], nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!library || Failed(KivBasStartFramework()) || Failed(Export<KivBasResult()>(library, "KivModuleInit")()))
    return 1;
  const auto get_object = Export<KivBasResult(GUID, void**)>(library, "GetKivObject");
  const auto lock_count = Export<int32_t()>(library, "GetLockCount");
  void* object = nullptr;
  if (get_object(kEngineClassId, &object) != BAS_E_INVALIDARG || object) return 2;
  if (Failed(get_object(kUiClassId, &object)) || lock_count() != 1) return 3;

  // Its threads run until the process ends.
  auto* const engine = new ScriptedEngine;
  std::thread(&ScriptedEngine::RaiseInput, engine).detach();
  auto user_interface = KivBasRefPtr<KivSetupUserInterface>::Adopt(static_cast<KivSetupUserInterface*>(object));
  const KivBasResult result = user_interface->Run(*engine);
  user_interface.Reset();

  MSG message{};
  const bool quit_waits = PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE);
  Print(L"left", engine->AddRef() - 2, lock_count(), quit_waits);
  (void)Export<KivBasResult()>(library, "KivModuleFinish")();
  FreeLibrary(library);
  Print(L"unloaded");
  TerminateProcess(GetCurrentProcess(), ToUnsigned(result));
  return 0;
}
