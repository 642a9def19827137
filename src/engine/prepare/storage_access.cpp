#include "engine/prepare/storage_access.h"

namespace {

constexpr KivBasStringView kPackageValue = L"pkg";

}  // namespace

KivBasResult KivFmwStorageAccess::Load(KivBasStringBuffer package) {
  KIV_TRACE_DEBUG(logger_);
  KivFmwSetupStorage storage;
  const KivBasResult opened = Open(KivLogLevel::kWarn, storage);
  KIV_TRY(opened);
  if (opened == KIV_S_STORAGE_NO_NODE) return KIV_E_STORAGE_NO_VALUE;
  KIV_TRY(Traced(storage.node().ReadString(kPackageValue, package)));
  KIV_TRACE_DEBUG(logger_, package.View());
  return BAS_OK;
}

KivBasResult KivFmwStorageAccess::Save(KivBasStringView package) {
  KIV_TRACE_DEBUG(logger_, package);
  KivFmwSetupStorage storage;
  KIV_TRY(Open(KivLogLevel::kError, storage));
  KIV_TRY(Traced(storage.node().WriteString(kPackageValue, package)));
  KIV_TRACE_DEBUG(logger_);
  return BAS_OK;
}

KivBasResult KivFmwStorageAccess::CreateModuleService(KivBasRefPtr<KivBasModuleService>& modules) {
  return KivBasCreateModuleService(modules);
}

KivBasResult KivFmwStorageAccess::Open(KivLogLevel missing_module_level, KivFmwSetupStorage& storage) {
  KivBasRefPtr<KivBasModuleService> modules;
  KIV_TRY(Traced(CreateModuleService(modules)));
  KIV_TRY(Traced(storage.LoadModule(std::move(modules)), missing_module_level));
  return Traced(storage.OpenNode());
}

KivBasResult KivFmwStorageAccess::Traced(KivBasResult result, KivLogLevel failure_level) const {
  if (Failed(result)) KIV_TRACE(logger_, failure_level, result);
  return result;
}

KivBasResult SetupCreateStorageAccess(KivBasRefPtr<KivFmwStorageAccess>& access) { return access.Create(); }
