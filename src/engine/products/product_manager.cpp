#include "engine/products/product_manager.h"

#include "api/setup_key.h"
#include "api/worker/proxies.h"
#include "base/native/ntdll_locale.h"
#include "base/outcomes.h"
#include "base/paths/path_combine.h"
#include "base/time/system_time.h"
#include "engine/components/copy_replacement.h"
#include "engine/components/names.h"
#include "engine/components/package_cfg_reader.h"
#include "engine/components/version_data.h"
#include "engine/phases/prepare_setup.h"
#include "engine/phases/prepare_ui.h"
#include "engine/phases/self_update.h"
#include "engine/resource_holder.h"
#include "engine/variables.h"
#include "log/trace_failure.h"
#include "services/system_info_service.h"

namespace {

KivBasResult GetDefaultLocale(uint32_t& locale) {
  LCID id = 0;
  KIV_TRY(NtResult(ZwQueryDefaultLocale(FALSE, &id)));
  locale = id;
  return BAS_OK;
}

KivBasResult WriteValue(KivSetupWorkerRequestProxy& registry, KivBasStringView name, KivBasStringView text) {
  KivBasString path;
  KIV_TRY(KivBasPathJoin({kSetupKeyPath, name}, path));
  return registry.SetRegistryValue(HKEY_LOCAL_MACHINE, path, text);
}

KivBasResult DeleteValue(KivSetupWorkerRequestProxy& registry, KivBasStringView name) {
  KivBasString path;
  KIV_TRY(KivBasPathJoin({kSetupKeyPath, name}, path));
  return KivBasForgiveNotThere(registry.DeleteRegistryValue(HKEY_LOCAL_MACHINE, path));
}

// A mark that an install cut short left counts once the setup is registered, so it goes whether or not it counts now.
KivBasResult WriteBeta(KivSetupWorkerRequestProxy& registry, bool beta) {
  return beta ? WriteValue(registry, kSetupValueBeta, kSetupBetaMark) : DeleteValue(registry, kSetupValueBeta);
}

}  // namespace

KivSetupProductManager::KivSetupProductManager() = default;

KivSetupProductManager::~KivSetupProductManager() {
  if (holder_) holder_->ClearProductManager();
}

KivBasResult KivSetupProductManager::Attach(KivSetupResourceHolder* holder) {
  if (holder_) {
    KIV_TRACE_ERROR(logger_, L"attached already");
    return BAS_E_INVALID_DATA;
  }
  if (!holder) return BAS_E_INVALIDARG;
  KIV_TRY(lock_.Initialize());
  holder_ = KivBasShare(holder);
  holder_->SetProductManager(this);
  return BAS_OK;
}

KivBasResult KivSetupProductManager::Initialize() {
  if (!holder_) return BAS_E_NOT_INITIALIZED;
  Package package;
  KIV_TRY_TRACED(logger_, CreateComponentData(*holder_, {}, package.components));
  KIV_TRY_TRACED(logger_, CreateSetupVersionData(package.components, package.version));
  bool beta = false;
  KIV_TRY(SetupReadInstalledBeta(logger_, beta));
  if (beta) KIV_TRY_TRACED(logger_, holder_->GetVariables()->SetBool(svBeta, true));
  KivBasCsGuard guard(lock_);
  package_ = std::move(package);
  return BAS_OK;
}

KivBasResult KivSetupProductManager::GetPackage(Package& package) {
  KivBasCsGuard guard(lock_);
  package = package_;
  return package.components ? BAS_OK : BAS_E_NOT_INITIALIZED;
}

KivBasResult KivSetupProductManager::RunSelfUpdate() {
  Package package;
  KIV_TRY(GetPackage(package));
  return KivSetupSelfUpdate(*holder_, *package.components).Run();
}

KivBasResult KivSetupProductManager::RunPrepareUi() {
  Package package;
  KIV_TRY(GetPackage(package));
  return KivSetupPrepareUi(*holder_, *package.components).Run();
}

KivBasResult KivSetupProductManager::RunPrepareSetup(const KivBasStringVector& products) {
  Package package;
  KIV_TRY(GetPackage(package));
  return KivSetupPrepareSetup(*holder_, *package.components).Run(products);
}

KivBasResult KivSetupProductManager::InstallSetup() {
  Package package;
  KIV_TRY(GetPackage(package));
  KivBasString base_folder;
  KIV_TRY_TRACED(logger_, holder_->GetVariables()->GetString(svInstallBaseDir, base_folder));
  KivBasString setup_folder;
  KIV_TRY(KivBasPathJoin({base_folder, kInstalledSetupFolder}, setup_folder));
  KIV_TRACE_INFO(logger_, setup_folder);
  // The worker checks every folder on the way below the install base, so it learns the base before the first file goes
  // there, in a value that does not count as an installed setup.
  KivSetupWorkerRequestProxy registry(logger_, holder_->GetMessageRouter());
  KIV_TRY(WriteValue(registry, kSetupValueCopyBasePath, base_folder));
  KIV_TRY_TRACED(logger_, CopySetupFiles(*package.components, setup_folder));
  KIV_TRY_TRACED(logger_, RegisterSetup(base_folder, setup_folder));
  return BAS_OK;
}

KivBasResult KivSetupProductManager::UpdateSetup() { return InstallSetup(); }

// The folder is never left with files of two builds: a setup of mixed parts may not even start. A file that the
// running setup holds is renamed beside all the same, and goes at the next restart. The registry's Version follows the
// files, also where the run ends in the middle.
KivBasResult KivSetupProductManager::CopySetupFiles(KivSetupComponentData& components, KivBasStringView setup_folder) {
  KivBasStringVector names;
  KIV_TRY(components.ListComponents(names));
  KivSetupCopyReplacement copy(logger_, *holder_, {}, setup_folder, kSetupProgramName);
  uint64_t build = 0;
  KIV_TRY(GetSetupBuild(build));
  KivBasString version;
  KIV_TRY(version.Format(L"%llu", build));
  KIV_TRY(copy.SetVersion(version));
  for (const KivBasString& component : names) {
    KivSetupComponentSource source{};
    KIV_TRY(components.GetSource(component, source));
    if (source != KivSetupComponentSource::kStartDir && source != KivSetupComponentSource::kTempUnpack) continue;
    uint32_t build = 0;
    KIV_TRY(components.GetBuild(component, build));
    if (build == 0) return BAS_E_INVALID_DATA;
    KivBasStringVector paths;
    KIV_TRY(components.GetComponentFiles(component, paths));
    KIV_TRY_TRACED(logger_, copy.Add(component, build, paths), component);
  }
  return copy.Commit();
}

// Until `Setup_exe_path` and `Version` are both there no setup counts as installed, so they come last, `Version` the
// very last; until then the worker knows the base by `copy_base_path`, which goes only after them.
KivBasResult KivSetupProductManager::RegisterSetup(KivBasStringView base_folder, KivBasStringView setup_folder) {
  KivSetupWorkerRequestProxy registry(logger_, holder_->GetMessageRouter());
  KIV_TRY(WriteValue(registry, kSetupValueDir, setup_folder));
  KIV_TRY(WriteValue(registry, kSetupValueInstallBasePath, base_folder));
  KIV_TRY(WriteBeta(registry, holder_->GetVariables()->IsSet(svBeta)));
  KivBasString text;
  KIV_TRY(KivBasPathJoin({setup_folder, kSetupProgramName}, text));
  KIV_TRY(WriteValue(registry, kSetupValueExePath, text));
  uint64_t build = 0;
  KIV_TRY(GetSetupBuild(build));
  KIV_TRY(text.Format(L"%llu", build));
  KIV_TRY(WriteValue(registry, kSetupValueVersion, text));
  return DeleteValue(registry, kSetupValueCopyBasePath);
}

KivBasResult KivSetupProductManager::RemoveSetup() {
  if (!holder_) return BAS_E_NOT_INITIALIZED;
  KivSetupWorkerRequestProxy registry(logger_, holder_->GetMessageRouter());
  KIV_TRY_TRACED(logger_, registry.DeleteRegistryKey(HKEY_LOCAL_MACHINE, kSetupKeyPath));
  KivBasString backup;
  KIV_TRY_TRACED(logger_, holder_->GetVariables()->GetString(svProductBackupDir, backup));
  KivSetupWorkerFileProxy files(logger_, holder_->GetMessageRouter());
  const KivBasResult deleted = files.DeleteTree(backup);
  KIV_TRACE_IF_FAILED(logger_, kWarn, deleted, backup);
  // Only what is in use waits for the restart: a link on the way, or a file that may not be deleted, would be there
  // then too.
  if (KivBasIsInUse(deleted)) return KivBasForgiveNotThere(files.DeleteTreeAtReboot(backup));
  return Failed(deleted) ? deleted : BAS_OK;
}

KivBasResult KivSetupProductManager::GetRequestHeaders(KivSetupRequestKind kind, KivBasStringPairList& headers) {
  Package package;
  KIV_TRY(GetPackage(package));
  KivSetupRequestFacts facts{.package_parameter = kDefaultPackageParameter, .now = KivBasGetSystemTimeAsFileTime()};
  KIV_TRY(package.version->GetVersion(facts.version));
  KIV_TRY(GetDefaultLocale(facts.locale));
  KivBasString parameter;
  if (const KivBasResult read = holder_->GetVariables()->GetString(svPkgParam, parameter); Failed(read)) {
    KIV_TRACE_DEBUG(logger_, read);
  } else {
    facts.package_parameter = parameter;
  }
  KivBasSystemInfoService system;
  return SetupAppendRequestHeaders(kind, facts, system, headers);
}

KivBasResult KivSetupProductManager::GetSetupBuild(uint64_t& build) {
  Package package;
  KIV_TRY(GetPackage(package));
  return package.version->GetPackedVersion(build);
}

KivBasResult KivSetupProductManager::GetComponentPath(KivBasStringView component, KivBasStringBuffer folder) {
  Package package;
  KIV_TRY(GetPackage(package));
  return package.components->GetComponentDirectory(component, folder);
}
