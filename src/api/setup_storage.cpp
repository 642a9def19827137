#include "api/setup_storage.h"

#include "modules/class_ids.h"

namespace {

constexpr KivFmwModuleDescriptor kStorageModule{L"Framework", L"Common", kStorageModuleName, kStorageClassId};
constexpr KivBasStringView kSetupNode = L"setup";

}  // namespace

KivBasResult KivFmwSetupStorage::LoadModule(KivBasRefPtr<KivBasModuleService> modules) {
  if (storage_) return BAS_E_INVALID_OPERATION;
  modules_ = std::move(modules);
  return modules_->CreateObjectFromDescriptor(kStorageModule, storage_);
}

KivBasResult KivFmwSetupStorage::OpenNode() {
  if (!storage_) return BAS_E_NOT_INITIALIZED;
  KivBasRefPtr<KivFmwStorageNode> root;
  KIV_TRY(storage_->GetRootNode(root));
  const KivBasResult result = root->OpenNode(kSetupNode, KivFmwStorageMode::kCreateOnWrite, node_);
  return Succeeded(result) && !node_ ? BAS_E_NOT_AVAILABLE : result;
}
