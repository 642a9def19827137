// Stands in for the hub's library. It appends each call to C:\hub.log, as its name and its text. The variable HUB_FAILS
// names one call that fails, as its name and its number: "Update 2". Each commit notifies the registered callback.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "base/native/windows.h"
#include "base/result.h"

namespace {

constexpr uint32_t kHandle = 77;

void(WINAPI* callback)(const wchar_t*, void*) = nullptr;
void* callback_context = nullptr;

KivBasResult Record(const std::string& call, uint32_t handle, const wchar_t* text = L"") {
  static std::map<std::string, int> counts;
  if (FILE* log = fopen("C:\\hub.log", "a")) {
    fprintf(log, "%s %ls\n", call.c_str(), text);
    fclose(log);
  }
  const std::string numbered = call + " " + std::to_string(++counts[call]);
  const char* failing = getenv("HUB_FAILS");
  if (failing && numbered == failing) return BAS_E_FAIL;
  return handle == kHandle ? BAS_OK : BAS_E_INVALID_HANDLE;
}

}  // namespace

extern "C" {

KivBasResult WINAPI JAppApi_Initialize(uint32_t* handle, const wchar_t* application) {
  *handle = kHandle;
  return Record("Initialize", *handle, application);
}

KivBasResult WINAPI JAppApi_Terminate(uint32_t* handle) { return Record("Terminate", *handle); }
KivBasResult WINAPI JAppApi_Update(uint32_t handle, const wchar_t* json) { return Record("Update", handle, json); }
KivBasResult WINAPI JAppApi_Delete(uint32_t handle, const wchar_t* json) { return Record("Delete", handle, json); }
KivBasResult WINAPI JAppApi_StartTransaction(uint32_t handle) { return Record("Start", handle); }
KivBasResult WINAPI JAppApi_CancelTransaction(uint32_t handle) { return Record("Cancel", handle); }

KivBasResult WINAPI JAppApi_CommitTransaction(uint32_t handle) {
  KIV_TRY(Record("Commit", handle));
  for (const wchar_t* notification : {LR"({"component":"c"})", LR"({"component":"c","action":"changed","more":1})"})
    if (callback) callback(notification, callback_context);
  return BAS_OK;
}

KivBasResult WINAPI JAppApi_RegisterCallback(uint32_t handle, decltype(callback) function, void* context) {
  KIV_TRY(Record("Register", handle));
  callback = function;
  callback_context = context;
  return BAS_OK;
}

KivBasResult WINAPI JAppApi_UnregisterCallback(uint32_t handle, void*) {
  callback = nullptr;
  return Record("Unregister", handle);
}

}  // extern "C"
