#include "modules/library.h"

#include <utility>

KivFmwModuleLibrary::~KivFmwModuleLibrary() { (void)Unload(); }

KivBasResult KivFmwModuleLibrary::Load(KivBasStringView path) {
  if (module_.handle()) return BAS_E_INVALID_OPERATION;
  KIV_TRY(module_.Load(path));
  const KivBasResult result = InitModule();
  if (Failed(result)) (void)Unload();
  return result;
}

KivBasResult KivFmwModuleLibrary::Unload() {
  const KivBasResult result = finish_ ? std::exchange(finish_, nullptr)() : BAS_OK;
  module_.Unload();
  return result;
}

KivBasResult KivFmwModuleLibrary::InitModule() {
  KivBasResult (*init)() = nullptr;
  KivBasResult (*finish)() = nullptr;
  KIV_TRY(GetProcAddress("KivModuleInit", init));
  KIV_TRY(GetProcAddress("KivModuleFinish", finish));
  KIV_TRY(OnLoaded());
  const KivBasResult result = init();
  if (Succeeded(result)) finish_ = finish;
  return result;
}
