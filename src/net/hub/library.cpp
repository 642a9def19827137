#include "net/hub/library.h"

#include "base/native/os_info.h"
#include "base/paths/path_combine.h"
#include "ipc/results.h"
#include "system/registry/key.h"

KivBasResult KivFmwHubAppApi::SetDirectory(KivBasStringView directory) {
  return library_.handle() ? FMW_E_NO_ENDPOINT : directory_.Assign(directory);
}

KivBasResult KivFmwHubAppApi::Load(KivFmwHubEntryPoints& entry_points) {
  if (library_.handle()) return FMW_E_NO_ENDPOINT;
  if (Failed(LoadRegistered())) KIV_TRY(LoadFromDirectory());
  KIV_TRY(library_.GetProcAddress("JAppApi_Initialize", entry_points.initialize));
  KIV_TRY(library_.GetProcAddress("JAppApi_Terminate", entry_points.terminate));
  KIV_TRY(library_.GetProcAddress("JAppApi_Update", entry_points.update));
  KIV_TRY(library_.GetProcAddress("JAppApi_Delete", entry_points.remove));
  KIV_TRY(library_.GetProcAddress("JAppApi_StartTransaction", entry_points.start_transaction));
  KIV_TRY(library_.GetProcAddress("JAppApi_CommitTransaction", entry_points.commit_transaction));
  KIV_TRY(library_.GetProcAddress("JAppApi_CancelTransaction", entry_points.cancel_transaction));
  KIV_TRY(library_.GetProcAddress("JAppApi_RegisterCallback", entry_points.register_callback));
  return library_.GetProcAddress("JAppApi_UnregisterCallback", entry_points.unregister_callback);
}

KivBasResult KivFmwHubAppApi::LoadRegistered() {
  KivBasRegKey key(HKEY_LOCAL_MACHINE);
  if (KivBasIs64BitWindows()) KIV_TRY(key.SetOptions(KivBasRegOptions::kView64));
  KIV_TRY(key.Open(L"Software\\Kiv\\Jyx"));
  KivBasString path;
  KIV_TRY(key.ReadString(L"AppApi1_x86", path));
  return library_.Load(path);
}

KivBasResult KivFmwHubAppApi::LoadFromDirectory() {
  if (directory_.IsEmpty()) return BAS_E_NOT_FOUND;
  KivBasString path;
  KIV_TRY(KivBasPathCombine(directory_, L"jappapix.dll", path));
  return library_.Load(path);
}
