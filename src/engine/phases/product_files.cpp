#include "engine/phases/product_files.h"

#include "api/json/product_bodies.h"
#include "api/json/text.h"
#include "api/names.h"
#include "api/results.h"
#include "api/worker/proxies.h"
#include "engine/components/package_cfg_reader.h"
#include "engine/products/product_api_manager.h"
#include "system/files/delete.h"

KivBasResult KivSetupProductFiles::UpdateComponents() {
  KivBasString json;
  KIV_TRY(products().GetProductInfo(kInfoComponentList, product_, json));
  KivBasStringMap<uint32_t> versions;
  KIV_TRY(SetupJsonReadComponents(json, versions));
  for (const auto& component : versions) KIV_TRY(components_.PushBack(component.key));
  KIV_TRY(CreateComponentData(context_, product_, data_));
  return data_->UpdateComponents(components_);
}

bool KivSetupProductFiles::IsInstalledCopy(KivBasStringView component) const {
  KivSetupComponentSource source;
  return Succeeded(data_->GetSource(component, source)) && source == KivSetupComponentSource::kInstalled;
}

bool KivSetupProductFiles::HasUpdatableComponent() const {
  for (const KivBasString& component : components_)
    if (!IsInstalledCopy(component)) return true;
  return false;
}

KivBasResult KivSetupProductFiles::CopyComponentFiles(KivBasStringView component, KivBasStringView folder,
                                                      KivBasStringVector& paths) const {
  KIV_TRY(data_->GetComponentFiles(component, paths));
  KivSetupWorkerFileProxy worker(logger_, context_.GetMessageRouter());
  for (const KivBasString& path : paths) {
    const KivBasResult result = worker.CopyFile(path, folder, KivSetupCopyMode::kOverwrite);
    KIV_TRY_TRACED(logger_, result == KIV_S_WORKER_NO_SUCH_FILE ? BAS_E_FILE_NOT_FOUND : result, path);
  }
  return BAS_OK;
}

KivBasResult KivSetupProductFiles::StageComponentFiles() const {
  KivBasString folder;
  KIV_TRY(variables().GetPath(svTempUnpackDir, product_, folder));
  for (const KivBasString& component : components_) {
    KivBasStringVector paths;
    KIV_TRY_TRACED(logger_, CopyComponentFiles(component, folder, paths), component);
  }
  KivBasVariant body;
  KIV_TRY(SetupJsonBuildSetupFilesPath(folder, body));
  KivBasString json;
  KIV_TRY(SetupJsonToText(body, json));
  return products().SetProductParam(kParamSetupFilesPath, json, product_);
}

void KivSetupProductFiles::BackupComponents() const {
  if (!HasUpdatableComponent()) return;
  for (const KivBasString& component : components_)
    if (!IsInstalledCopy(component)) KIV_TRACE_IF_FAILED(logger_, kError, BackupComponent(component), component);
  KIV_TRACE_IF_FAILED(logger_, kError, context_.GetBackupPackageCfgReader()->Save(), product_);
}

KivBasResult KivSetupProductFiles::BackupComponent(KivBasStringView component) const {
  KivBasString folder;
  KIV_TRY(variables().GetPath(svProductBackupDir, product_, folder));
  uint32_t build = 0;
  KIV_TRY(data_->GetBuild(component, build));
  KivBasStringVector paths, names;
  KIV_TRY(CopyComponentFiles(component, folder, paths));
  KIV_TRY(SetupFileNamesOf(paths, names));
  return context_.GetBackupPackageCfgReader()->SetComponent(product_, component, build, names);
}

KivBasResult KivSetupProductFiles::RemoveBackup() const {
  KivBasString folder;
  KIV_TRY(variables().GetPath(svProductBackupDir, product_, folder));
  KIV_TRY(KivSetupWorkerFileProxy(logger_, context_.GetMessageRouter()).DeleteTree(folder));
  KIV_TRY(context_.GetBackupPackageCfgReader()->RemoveProduct(product_));
  return context_.GetBackupPackageCfgReader()->Save();
}

void KivSetupProductFiles::RemoveTemporaryFiles() const {
  KIV_TRACE_IF_FAILED(logger_, kInfo, RemoveDownloads());
  KIV_TRACE_IF_FAILED(logger_, kWarn, RemoveStagingFolder(), product_);
}

KivBasResult KivSetupProductFiles::RemoveDownloads() const {
  KivBasString folder;
  KIV_TRY(variables().GetPath(svTempDownloadDir, {}, folder));
  return KivBasDeleteFilesByPattern(folder, L"*.*");
}

KivBasResult KivSetupProductFiles::RemoveStagingFolder() const {
  KivBasString folder;
  KIV_TRY(variables().GetPath(svTempUnpackDir, product_, folder));
  KIV_TRY(KivBasDeleteDirectoryTree(folder, KivBasRecursive::kYes, KivBasDeleteFlags::kClearAttributes));
  KIV_TRY(context_.GetTempPackageCfgReader()->RemoveProduct(product_));
  return context_.GetTempPackageCfgReader()->Save();
}
