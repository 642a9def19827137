#include "system/process/loaded_module.h"

#include "base/native/counted_string.h"
#include "system/process/search_path.h"

KivBasLoadedModule::~KivBasLoadedModule() { KivBasLoadedModule::Unload(); }

KivBasResult KivBasLoadedModule::Load(KivBasStringView path) {
  // Without a search path of our own nothing is loaded: the system's has the current folder in it.
  KivBasString search_path;
  KivBasResult result = path.Data() ? KivBasResolveModulePath(path, search_path) : BAS_E_INVALIDARG;
  if (Succeeded(result)) result = LoadAlong(search_path, path);
  return load_result_ = result;
}

KivBasResult KivBasLoadedModule::LoadSystemModule(KivBasStringView name) {
  KivBasString folder;
  KivBasString path;
  KivBasResult result = KivBasGetSystemModuleDirectory(folder);
  if (Succeeded(result)) result = path.Concat(folder, L'\\', name);
  if (Succeeded(result)) result = LoadAlong(folder, path);
  return load_result_ = result;
}

void KivBasLoadedModule::Unload() {
  if (const HMODULE module = module_.exchange(nullptr)) LdrUnloadDll(module);
}

KivBasResult KivBasLoadedModule::GetProcAddress(const char* name, void** address) const {
  KIV_TRY(load_result_.load());
  if (!name) return BAS_E_INVALIDARG;
  const HMODULE module = module_;
  if (!module) return BAS_E_NOT_INITIALIZED;

  ANSI_STRING export_name{};
  RtlInitAnsiString(&export_name, name);
  void* found = nullptr;
  KIV_TRY(NtResult(LdrGetProcedureAddress(module, &export_name, 0, &found)));
  if (address) std::atomic_ref(*address).store(found);
  return BAS_OK;
}

KivBasResult KivBasLoadedModule::LoadAlong(const KivBasString& search_path, KivBasStringView path) {
  // Some loaders read the name up to its NUL, whatever its length says.
  KivBasString terminated;
  KIV_TRY(terminated.Assign(path));
  UNICODE_STRING name{};
  KIV_TRY(BasCountedStringOf(terminated, name));

  HMODULE module = nullptr;
  KIV_TRY(NtResult(LdrLoadDll(search_path.CStr(), nullptr, &name, &module)));
  Unload();
  module_ = module;
  return BAS_OK;
}
