#include "engine/phases/product_files.h"

#include "api/json/product_bodies.h"
#include "api/json/text.h"
#include "api/names.h"
#include "api/results.h"
#include "api/worker/proxies.h"
#include "base/outcomes.h"
#include "base/text/text_compare.h"
#include "engine/components/copy_replacement.h"
#include "engine/components/copy_swap.h"
#include "engine/components/package_cfg_reader.h"
#include "engine/products/product_api_manager.h"
#include "engine/products/product_queries.h"
#include "system/files/delete.h"

namespace {

// Whether a copy of a component's build is of the one that the product names. Where the product cannot tell, it is of
// the one build that there is of it: unless the other copy has another.
bool IsNamedBuild(const KivBasStringMap<uint32_t>& named, KivBasStringView component, uint32_t build,
                  const KivBasStringMap<uint32_t>& other) {
  const uint32_t* says = named.FindValue(component);
  const uint32_t* alternative = other.FindValue(component);
  if (says && *says != 0) return *says == build;
  return !alternative || *alternative == build;
}

}  // namespace

KivBasResult KivSetupProductFiles::UpdateComponents() {
  KIV_TRY(SetupQueryProductComponents(products(), product_, installed_));
  for (const auto& component : installed_) KIV_TRY(components_.PushBack(component.key));
  KIV_TRY(CreateComponentData(context_, product_, data_));
  return data_->UpdateComponents(components_);
}

bool KivSetupProductFiles::IsInstalledCopy(KivBasStringView component) const {
  KivSetupComponentSource source;
  return Succeeded(data_->GetSource(component, source)) && source == KivSetupComponentSource::kInstalled;
}

// A copy whose replacement failed stays of the build before, and putting that back over a newer one is no repair. So
// it is no source, as one that is missing is not; nor, for a repair, is a package or a download of another build than
// the one installed. Where the product cannot tell, that is the one that the copy was kept of.
KivBasResult KivSetupProductFiles::RequireInstalledBuild(KivBasStringView component, KivSetupMode mode) const {
  if (!IsInstalledCopy(component) && mode != KivSetupMode::kRepair) return BAS_OK;
  uint32_t build = 0;
  KIV_TRY(data_->GetBuild(component, build));
  KivBasStringMap<uint32_t> kept;
  if (!IsInstalledCopy(component))
    KIV_TRACE_IF_FAILED(logger_, kInfo, context_.GetBackupPackageCfgReader()->GetComponents(product_, kept), product_);
  return IsNamedBuild(installed_, component, build, kept) ? BAS_OK : BAS_E_INVALID_DATA;
}

bool KivSetupProductFiles::HasUpdatableComponent() const {
  for (const KivBasString& component : components_)
    if (!IsInstalledCopy(component)) return true;
  return false;
}

bool KivSetupProductFiles::HasInstalledCopy() const {
  for (const KivBasString& component : components_)
    if (IsInstalledCopy(component)) return true;
  return false;
}

// A download is unpacked into the folder where the product's files are staged, so its files are there already.
KivBasResult KivSetupProductFiles::CopyComponentFiles(KivBasStringView component, KivBasStringView folder) const {
  KivBasString directory;
  KIV_TRY(data_->GetComponentDirectory(component, directory));
  if (KivBasEqualsNoCase(directory, folder)) return BAS_OK;
  KivBasStringVector paths;
  KIV_TRY(data_->GetComponentFiles(component, paths));
  return KivSetupWorkerFileProxy(logger_, context_.GetMessageRouter())
      .CopyFiles(paths, folder, KivSetupCopyMode::kOverwrite);
}

KivBasResult KivSetupProductFiles::StageComponentFiles(KivSetupMode mode) {
  KivBasString folder;
  KivBasStringMap<uint32_t> builds;
  // A journal that an earlier run left, say, keeps the backup as it is until the next start: the files are then
  // staged as where some come from the backup.
  const KivBasResult beside =
      HasUpdatableComponent() && !HasInstalledCopy() ? StageBesideBackup(folder, mode, builds) : BAS_E_NOT_AVAILABLE;
  if (beside != BAS_E_NOT_AVAILABLE) KIV_TRACE_IF_FAILED(logger_, kInfo, beside, product_);
  if (Failed(beside)) {
    builds.Clear();
    KIV_TRY(variables().GetPath(svTempUnpackDir, product_, folder));
    KIV_TRY(StageInTemporaryFolder(folder, mode, builds));
  }
  KivBasVariant body;
  KIV_TRY(SetupJsonBuildSetupFilesPath(folder, builds, body));
  KivBasString json;
  KIV_TRY(SetupJsonToText(body, json));
  return products().SetProductParam(kParamSetupFilesPath, json, product_);
}

KivBasResult KivSetupProductFiles::StageBesideBackup(KivBasString& folder, KivSetupMode mode,
                                                     KivBasStringMap<uint32_t>& builds) {
  KIV_TRY(variables().GetPath(svProductBackupDir, product_, backup_folder_));
  replacement_.emplace(logger_, context_, product_, backup_folder_);
  KivBasResult result = BAS_OK;
  for (const KivBasString& component : components_) {
    uint32_t build = 0;
    KivBasStringVector paths;
    if (Failed(result = RequireInstalledBuild(component, mode)) || Failed(result = data_->GetBuild(component, build)) ||
        Failed(result = data_->GetComponentFiles(component, paths)) ||
        Failed(result = replacement_->Add(component, build, paths)) || Failed(result = builds.Insert(component, build)))
      break;
  }
  if (Succeeded(result)) result = folder.Assign(replacement_->staged_folder());
  if (Failed(result)) replacement_.reset();
  return result;
}

KivBasResult KivSetupProductFiles::StageInTemporaryFolder(KivBasStringView folder, KivSetupMode mode,
                                                          KivBasStringMap<uint32_t>& builds) const {
  for (const KivBasString& component : components_) {
    KIV_TRY_TRACED(logger_, RequireInstalledBuild(component, mode), component);
    KIV_TRY_TRACED(logger_, CopyComponentFiles(component, folder), component);
    uint32_t build = 0;
    KIV_TRY(data_->GetBuild(component, build));
    KIV_TRY(builds.Insert(component, build));
  }
  return BAS_OK;
}

void KivSetupProductFiles::BackupComponents() {
  if (!HasUpdatableComponent()) return;
  KIV_TRACE_IF_FAILED(logger_, kError, RenewBackup(), product_);
}

KivBasResult KivSetupProductFiles::RenewBackup() {
  if (replacement_) return replacement_->Commit();
  KivBasString folder;
  KIV_TRY(variables().GetPath(svProductBackupDir, product_, folder));
  KivSetupCopyReplacement copy(logger_, context_, product_, folder);
  for (const KivBasString& component : components_) {
    if (IsInstalledCopy(component)) continue;
    uint32_t build = 0;
    KIV_TRY(data_->GetBuild(component, build));
    KivBasStringVector paths;
    KIV_TRY(data_->GetComponentFiles(component, paths));
    KIV_TRY_TRACED(logger_, copy.Add(component, build, paths), component);
  }
  return copy.Commit();
}

KivSetupNamedCopy KivSetupProductFiles::CopyOfNamedBuilds(const KivBasStringMap<uint32_t>& named) const {
  KivBasStringMap<uint32_t> kept;
  KIV_TRACE_IF_FAILED(logger_, kInfo, context_.GetBackupPackageCfgReader()->GetComponents(product_, kept), product_);
  KivBasStringMap<uint32_t> staged;
  for (const KivBasString& component : components_) {
    uint32_t build = 0;
    if (Failed(data_->GetBuild(component, build)) || Failed(staged.Insert(component, build)))
      return KivSetupNamedCopy::kNone;
  }
  bool kept_named = !kept.IsEmpty();
  for (const auto& [component, build] : kept) kept_named = kept_named && IsNamedBuild(named, component, build, staged);
  bool staged_named = !staged.IsEmpty();
  for (const auto& [component, build] : staged)
    staged_named = staged_named && IsNamedBuild(named, component, build, kept);
  KIV_TRACE_INFO(logger_, product_, kept_named, staged_named);
  if (kept_named) return KivSetupNamedCopy::kBackup;
  return staged_named ? KivSetupNamedCopy::kStaged : KivSetupNamedCopy::kNone;
}

// The record goes first. A copy that no record names is of no use, and the next clean-up deletes what a run cut short
// left of it (SetupRemoveUnrecordedCopies); the other way round the record could name a copy that is gone.
KivBasResult KivSetupProductFiles::RemoveBackup() const {
  KivBasString folder;
  KIV_TRY(variables().GetPath(svProductBackupDir, product_, folder));
  KivSetupPackageCfgReader& record = *context_.GetBackupPackageCfgReader();
  KivSetupComponentMap before;
  KIV_TRY(record.GetProduct(product_, before));
  if (!before.IsEmpty()) {
    KIV_TRY(record.RemoveProduct(product_));
    if (const KivBasResult saved = record.Save(); Failed(saved)) {
      KIV_TRACE_IF_FAILED(logger_, kError, record.RestoreProduct(product_, std::move(before)), product_);
      return saved;
    }
  }
  KivSetupWorkerFileProxy worker(logger_, context_.GetMessageRouter());
  KIV_TRY_TRACED(logger_, worker.DeleteTree(folder), folder);
  KivBasStringVector beside;
  KIV_TRY(SetupListFoldersBesideCopy(folder, beside));
  for (const KivBasString& each : beside) KIV_TRACE_IF_FAILED(logger_, kWarn, worker.DeleteTree(each), each);
  return BAS_OK;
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
  // A removal stages nothing, so the folder may not be there.
  const KivBasResult deleted =
      KivBasDeleteDirectoryTree(folder, KivBasRecursive::kYes, KivBasDeleteFlags::kClearAttributes);
  KIV_TRY(KivBasForgiveNotThere(deleted));
  KIV_TRY(context_.GetTempPackageCfgReader()->RemoveProduct(product_));
  return context_.GetTempPackageCfgReader()->Save();
}
