// A module that notes what is asked of it. Its "object" is its own handle.

#include "base/result.h"
#include "tests/modules/journal.h"

namespace {

HMODULE own_module = nullptr;

// A library that is merely loaded can still be renamed, and another one put in its place.
bool IsOwnFileHeld() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(own_module, path, MAX_PATH);
  return !MayOpen(path, DELETE);
}

KivBasResult Create(const char* event, const GUID& class_id, void** object) {
  AddToJournal(event);
  *object = own_module;
  return class_id == GUID{} ? BAS_E_NOT_SUPPORTED : BAS_OK;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void*) {
  own_module = module;
  if (reason == DLL_PROCESS_ATTACH) AddToJournal(IsOwnFileHeld() ? "load(held)" : "load");
  if (reason == DLL_PROCESS_DETACH) AddToJournal("unload");
  return TRUE;
}

extern "C" KivBasResult KivModuleInit() {
  AddToJournal("init");
  return GetEnvironmentVariableA(kFailInitVariable, nullptr, 0) ? BAS_E_ABORTED : BAS_OK;
}

extern "C" KivBasResult KivModuleFinish() {
  AddToJournal("finish");
  return BAS_OK;
}

extern "C" KivBasResult GetKivObject(GUID class_id, void** object) { return Create("create", class_id, object); }

extern "C" KivBasResult GetKivObject2(const GUID* class_id, uint32_t size, void** object) {
  return size == sizeof(GUID) ? Create("create2", *class_id, object) : BAS_E_BAD_LENGTH;
}
