#include "api/module_object_host.h"

KivBasResult KivFmwModuleObjectHost::Create(const KivFmwModuleDescriptor& descriptor, KivBasStringView directory) {
  if (object_) return BAS_E_ALREADY_EXISTS;
  KIV_TRY(KivBasCreateModuleService(modules_));
  return modules_->CreateObjectFromModule(descriptor, directory, object_);
}

KivBasResult KivFmwModuleObjectHost::Connect(KivBasRefPtr<KivSetupChannelFactory> factory) {
  if (!object_) return BAS_E_NOT_INITIALIZED;
  if (!factory) return BAS_E_INVALIDARG;
  if (factory_) return BAS_OK;
  KIV_TRY(object_->Initialize(*factory));
  factory_ = std::move(factory);
  return BAS_OK;
}

KivBasResult KivFmwModuleObjectHost::Close() {
  const KivBasResult result = factory_ ? object_->Finish() : BAS_OK;
  object_.Reset();
  factory_.Reset();
  modules_.Reset();
  return result;
}
