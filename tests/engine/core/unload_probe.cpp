// Loads the engine's library, uses it and unloads it, twice, and prints what is left behind each time.

#include <cstdio>

#include "api/engine.h"
#include "base/native/windows.h"
#include "base/text/string.h"
#include "modules/class_ids.h"

// clang-format off: it needs windows.h first.
#include <tlhelp32.h>
// clang-format on

namespace {

template <typename Function>
Function* Export(HMODULE library, const char* name) {
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

int CountThreads() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 thread{.dwSize = sizeof thread};
  int count = 0;
  for (BOOL found = Thread32First(snapshot, &thread); found; found = Thread32Next(snapshot, &thread)) {
    count += thread.th32OwnerProcessID == GetCurrentProcessId();
  }
  CloseHandle(snapshot);
  return count;
}

KivBasResult Use(HMODULE library) {
  const auto get_object = Export<KivBasResult(GUID, void**)>(library, "GetKivObject");
  const auto lock_count = Export<int32_t()>(library, "GetLockCount");
  KIV_TRY(Export<KivBasResult()>(library, "KivModuleInit")());
  void* object = nullptr;
  std::printf("foreign=%08X ", ToUnsigned(get_object(kUiClassId, &object)));
  KIV_TRY(get_object(kEngineClassId, &object));
  auto engine = KivBasRefPtr<KivSetupEngine>::Adopt(static_cast<KivSetupEngine*>(object));
  KivBasString json;
  KIV_TRY(engine->GetInfo(L"products", {}, json));
  KIV_TRY(engine->RunCommand(L"finalize", {}, {}));
  std::printf("%ls locks=%d", json.CStr(), lock_count());
  engine.Reset();
  std::printf(",%d ", lock_count());
  return Export<KivBasResult()>(library, "KivModuleFinish")();
}

}  // namespace

int wmain(int, wchar_t** arguments) {
  for (int round = 0; round < 2; ++round) {
    const HMODULE library = LoadLibraryW(arguments[1]);
    if (const KivBasResult result = library ? Use(library) : KivBasLastError(); Failed(result)) return ToSigned(result);
    FreeLibrary(library);
    std::printf("loaded=%d threads=%d\n", GetModuleHandleW(arguments[1]) != nullptr, CountThreads());
  }
  return 0;
}
