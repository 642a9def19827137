#pragma once

#include "system/process/loaded_module.h"

// The entry points of the hub's library, jappapix.dll.
struct KivFmwHubEntryPoints {
  using Callback = void(WINAPI*)(const wchar_t* json, void* context);

  KivBasResult(WINAPI* initialize)(uint32_t* handle, const wchar_t* application) = nullptr;
  KivBasResult(WINAPI* terminate)(uint32_t* handle) = nullptr;
  KivBasResult(WINAPI* update)(uint32_t handle, const wchar_t* json) = nullptr;
  KivBasResult(WINAPI* remove)(uint32_t handle, const wchar_t* json) = nullptr;
  KivBasResult(WINAPI* start_transaction)(uint32_t handle) = nullptr;
  KivBasResult(WINAPI* commit_transaction)(uint32_t handle) = nullptr;
  KivBasResult(WINAPI* cancel_transaction)(uint32_t handle) = nullptr;
  KivBasResult(WINAPI* register_callback)(uint32_t handle, Callback callback, void* context) = nullptr;
  KivBasResult(WINAPI* unregister_callback)(uint32_t handle, void* context) = nullptr;
};

// Finds the hub's library, which the installed suite registers for the machine, and keeps it loaded. Its client owns
// it.
class KivFmwHubAppApi {
 public:
  // Where to look when the registry does not yield the library. Both give FMW_E_NO_ENDPOINT once it is loaded.
  KivBasResult SetDirectory(KivBasStringView directory);
  // BAS_E_NOT_FOUND on a machine without a hub.
  KivBasResult Load(KivFmwHubEntryPoints& entry_points);

 private:
  KivBasResult LoadRegistered();
  KivBasResult LoadFromDirectory();

  KivBasString directory_;
  KivBasLoadedModule library_;
};
