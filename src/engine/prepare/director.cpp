#include "engine/prepare/director.h"

#include "api/events_hub.h"
#include "api/json/text.h"
#include "api/names.h"
#include "api/replaced_folder.h"
#include "api/results.h"
#include "api/setup_key.h"
#include "api/worker/command_line.h"
#include "api/worker/proxies.h"
#include "base/format/number_parser.h"
#include "base/json/variant.h"
#include "base/paths/path_combine.h"
#include "engine/components/copy_replacement.h"
#include "engine/components/package_cfg_reader.h"
#include "engine/prepare/storage_access.h"
#include "engine/products/product_api_manager.h"
#include "engine/products/product_manager.h"
#include "engine/products/product_queries.h"
#include "engine/resource_holder.h"
#include "engine/restart_marker.h"
#include "engine/start_state.h"
#include "engine/statistics/statistics_reporter.h"
#include "engine/variables.h"
#include "engine/worker_process.h"
#include "log/trace_failure.h"
#include "system/files/attributes.h"
#include "system/process/module_lookup.h"

namespace {

// The property fmw.pkg names the package parameter.
constexpr KivBasStringView kFrameworkProduct = L"fmw";
constexpr KivBasStringView kPackageProperty = L"pkg";

}  // namespace

KivSetupDirector::KivSetupDirector(KivSetupResourceHolder& holder, KivSetupInfoProvider& info,
                                   KivSetupActionHandler& actions, KivSetupWorkerProcess& worker)
    : holder_(holder),
      variables_(*holder.GetVariables()),
      products_(*holder.GetProductApiManager()),
      info_(info),
      worker_(worker),
      sub_actions_(actions, *holder.GetEventsHub(), logger_) {}

KivBasResult KivSetupDirector::Prepare(KivBasStringView json) {
  KIV_TRACE_DETAIL(logger_, json);
  KivSetupApiEvents& hub = *holder_.GetEventsHub();
  KIV_TRACE_IF_FAILED(logger_, kError, hub.Broadcast({}, kEventPrepareStarted, {}));

  answer_.result = PrepareSequence(json);
  KIV_TRACE_DETAIL(logger_, answer_.action, answer_.result, answer_.init_result, answer_.api_dll_dir,
                   answer_.setup_exe_path);
  if (report_failure_ && Failed(answer_.result)) {
    KIV_TRACE_IF_FAILED(logger_, kWarn, holder_.GetStatisticsReporter()->Report(answer_.result));
  }

  // Even without a body the event ends the bootstrap's wait.
  KivBasVariant body;
  KivBasString text;
  const KivBasResult built = SetupJsonBuildPrepareFinished(answer_, body);
  KIV_TRACE_IF_FAILED(logger_, kError, Failed(built) ? built : SetupJsonToText(body, text));
  KIV_TRY_TRACED(logger_, hub.Broadcast({}, kEventPrepareFinished, text));
  KIV_TRACE_DEBUG(logger_, kEventPrepareFinished, text);
  return answer_.result;
}

KivBasResult KivSetupDirector::PrepareSequence(KivBasStringView json) {
  KivBasString command_line;
  KIV_TRY_TRACED(logger_, SetupJsonReadCommandLine(json, command_line), json);
  KIV_TRY_TRACED(logger_, variables_.SetString(svCommandLine, command_line));

  KIV_TRY_TRACED(logger_, CheckEnvironment());
  if (answer_.init_result != KivSetupCheckResult::kOk) {
    KIV_TRACE_WARN(logger_, answer_.init_result);
    answer_.action = SetupPrepareAction::kShowFailedRequirement;
    return BAS_OK;
  }

  KIV_TRY_TRACED(logger_, SettleLastRun());
  if (answer_.action == SetupPrepareAction::kReloadEngine) return BAS_OK;
  KIV_TRY_TRACED(logger_, ReadOptions(command_line));
  KIV_TRACE_IF_FAILED(logger_, kDetail, SetPackageParam());
  KIV_TRACE_IF_FAILED(logger_, kError, LoadPackageCfg());
  KIV_TRY_TRACED(logger_, holder_.GetProductManager()->Initialize());
  if (options_.HasPck()) return RunUnattendedPackage();

  KIV_TRY_TRACED(logger_, CheckNoRestartIsPending());
  KIV_TRY_TRACED(logger_, ApplyOfflineAndBeta());
  if (!options_.IsUninstall()) {
    KivSetupSelfUpdateResult update;
    KIV_TRY_TRACED(logger_, sub_actions_.RunSelfUpdate(update));
    if (update.continue_state != KivSetupContinueState::kContinue || update.canceled || Failed(update.result)) {
      return AnswerSelfUpdate(update);
    }
  }
  KIV_TRY_TRACED(logger_, CheckInstalledVersion());
  return PrepareProducts();
}

KivBasResult KivSetupDirector::CheckEnvironment() {
  KivBasString json;
  KIV_TRY(info_.GetInfo(kInfoInitialEnvironmentCheck, {}, json));
  KIV_TRY(SetupJsonReadCheckResult(json, answer_.init_result));
  if (answer_.init_result != KivSetupCheckResult::kAlreadyRunning) return BAS_OK;
  return variables_.SetBool(svbConcurrentSetupRun, true);
}

// A run that ended in the middle of a replacement left its journal, or without one the folders beside a copy, and one
// that ended before it could ask for its restart marker to go at the restart left that; a power cut after a run may
// have lost the setup's Version where the system writes no key when asked. All are settled before anything reads the
// setup's files or a copy. The worker that did it ends then: the run starts the one that it chooses later, as it does
// without them.
KivBasResult KivSetupDirector::SettleLastRun() {
  bool journal = false;
  KIV_TRY_TRACED(logger_, SetupFindReplacementJournal(holder_, logger_, journal));
  const bool stale_marker = SetupFindRestartMarker(variables_, logger_) == KivSetupRestartMarker::kOfEarlierBoot;
  KivBasString version;
  KivBasStringVector beside;
  if (!journal) {
    KIV_TRY_TRACED(logger_, SetupFindVersionToMend(holder_, logger_, version));
    KIV_TRY_TRACED(logger_, SetupFindFoldersBesideCopies(holder_, logger_, beside));
  }
  if (!journal && !stale_marker && version.IsEmpty() && beside.IsEmpty()) return BAS_OK;
  KIV_TRY_TRACED(logger_, StartSettlingWorker(journal));
  KivBasResult settled = journal ? SetupSettleReplacement(holder_, logger_) : BAS_OK;
  if (Succeeded(settled)) SetupRemoveFoldersBesideCopies(holder_, logger_, beside);
  if (Succeeded(settled) && !version.IsEmpty()) settled = SetupMendVersion(holder_, logger_, version);
  if (Succeeded(settled) && stale_marker) settled = DeleteRestartMarker();
  KIV_TRACE_IF_FAILED(logger_, kError, worker_.Stop(kWorkerStopTimeoutMs));
  KIV_TRY_TRACED(logger_, settled);
  return journal || !beside.IsEmpty() ? AnswerReloadOfSettledEngine() : BAS_OK;
}

// An engine that the installed setup's program loaded from a folder beside its own has seen the settle empty that
// folder and delete it, and with it every folder that the engine took from its own: its modules', its log's, its
// worker's. The engine of the build that the settle left lies in the setup's folder, and is loaded from there before
// anything else is done.
KivBasResult KivSetupDirector::AnswerReloadOfSettledEngine() {
  KivBasString engine_folder, folder;
  KIV_TRY(KivBasGetCallerModuleDirectory(engine_folder));
  KIV_TRY_TRACED(logger_, SetupFindSettledEngineFolder(engine_folder, folder), engine_folder);
  if (folder.IsEmpty()) return BAS_OK;
  KIV_TRACE_INFO(logger_, engine_folder, folder);
  answer_.action = SetupPrepareAction::kReloadEngine;
  answer_.api_dll_dir = std::move(folder);
  return BAS_OK;
}

KivBasResult KivSetupDirector::DeleteRestartMarker() {
  KivBasString marker;
  KIV_TRY(SetupBuildBackupDataPath(variables_, marker));
  KivSetupWorkerFileProxy files(logger_, holder_.GetMessageRouter());
  KIV_TRY_TRACED(logger_, files.DeleteFile(marker, KivSetupDeleteTime::kNow), marker);
  return BAS_OK;
}

// The setup's components are not known yet. Where the engine is of the copy that the journal names, the journal says
// where the worker of its build is; a worker left only beside the engine's folder is taken too.
KivBasResult KivSetupDirector::StartSettlingWorker(bool journal) {
  KivBasString engine_folder;
  KIV_TRY(KivBasGetCallerModuleDirectory(engine_folder));
  KivBasStringVector candidates;
  if (journal) {
    KivBasString settling;
    KIV_TRY(SetupFindSettlingWorker(holder_, logger_, engine_folder, settling));
    KIV_TRY(candidates.PushBack(std::move(settling)));
  }
  KIV_TRY(candidates.PushBack(engine_folder.View()));
  KIV_TRY(SetupListFoldersBesideCopy(engine_folder, candidates));
  for (const KivBasString& folder : candidates) {
    KivBasString path;
    KIV_TRY(KivBasPathCombine(folder, kWorkerFileName, path));
    if (Failed(KivBasFileExists(path))) continue;
    // Where a start of the installed setup meets a replacement cut short, both must be of one build with its program.
    KIV_TRACE_INFO(logger_, engine_folder, folder, journal);
    KIV_TRY(variables_.SetString(svSetupWrkDir, folder));
    return worker_.StartOnPipe();
  }
  return BAS_E_FILE_NOT_FOUND;
}

// The command line is read twice, since it tells where the products.cfg lies that completes it.
KivBasResult KivSetupDirector::ReadOptions(KivBasStringView command_line) {
  KIV_TRY(options_.Parse(command_line));
  KivBasString products_cfg;
  if (const KivBasResult named = SetProductsCfgName(products_cfg); Failed(named)) {
    KIV_TRACE_ERROR(logger_, named, products_cfg);
  } else {
    KIV_TRY(options_.Parse(command_line, products_cfg));
  }
  return options_.HasPackageDir() ? variables_.SetString(svInstallerStartDir, options_.GetPackageDir()) : BAS_OK;
}

KivBasResult KivSetupDirector::SetProductsCfgName(KivBasString& path) {
  KIV_TRY(path.Assign(options_.GetPackageDir()));
  if (path.IsEmpty()) KIV_TRY(SetupGetProgramFolder(path));
  KIV_TRY(KivBasPathAppendComponent(L"products.cfg", path));
  return variables_.SetString(svProductsCfgFN, path);
}

KivBasResult KivSetupDirector::SetPackageParam() {
  if (const KivBasStringPairList* const properties = options_.GetProperties().FindValue(kFrameworkProduct)) {
    for (const auto& [property, value] : *properties) {
      if (property == kPackageProperty) return variables_.SetString(svPkgParam, value);
    }
  }
  KivBasString stored;
  KIV_TRY(KivFmwStorageAccess().Load(stored));
  return variables_.SetString(svPkgParam, stored);
}

KivBasResult KivSetupDirector::LoadPackageCfg() {
  KivBasString path;
  KIV_TRY(variables_.GetPath(svInstallerStartDir, L"package.cfg", path));
  return holder_.GetPackageCfgReader()->Load(path);
}

KivBasResult KivSetupDirector::RunUnattendedPackage() {
  report_failure_ = false;
  KivSetupStepOutcome package;
  KIV_TRY_TRACED(logger_, sub_actions_.RunPackage(options_.GetPck(), package));
  return package.result;
}

KivBasResult KivSetupDirector::CheckNoRestartIsPending() {
  const bool pending = SetupFindRestartMarker(variables_, logger_) == KivSetupRestartMarker::kOfThisBoot;
  return pending ? KIV_E_SETUP_REBOOT_NEEDED : BAS_OK;
}

KivBasResult KivSetupDirector::ApplyOfflineAndBeta() {
  KIV_TRACE_DETAIL(logger_, options_.IsUninstall(), options_.IsOffline());
  if (options_.IsUninstall() || (options_.IsOffline() && !options_.IsUpdate())) {
    KIV_TRY(info_.SetParam(kParamOffline, {}, {}));
  }
  // Without a products.cfg to say otherwise, the setup stays what the installed one is.
  KivBasString products_cfg;
  if (options_.IsUninstall() || options_.IsUpdate() || Failed(variables_.GetString(svProductsCfgFN, products_cfg)) ||
      Failed(KivBasFileExists(products_cfg))) {
    return BAS_OK;
  }
  return variables_.SetBool(svBeta, options_.IsBeta());
}

KivBasResult KivSetupDirector::AnswerSelfUpdate(KivSetupSelfUpdateResult& update) {
  if (update.continue_state == KivSetupContinueState::kStop || update.canceled || Failed(update.result)) {
    return update.result;
  }
  if (update.continue_state == KivSetupContinueState::kReloadEngine) {
    answer_.action = SetupPrepareAction::kReloadEngine;
    answer_.api_dll_dir = std::move(update.api_dll_dir);
  } else {
    answer_.action = SetupPrepareAction::kStartSetup;
    answer_.setup_exe_path = std::move(update.setup_exe_path);
    answer_.setup_exe_params = std::move(update.setup_exe_params);
  }
  return BAS_OK;
}

// A beta and a release replace one another only with a newer build.
KivBasResult KivSetupDirector::CheckInstalledVersion() {
  KivBasString text;
  uint64_t installed = 0;
  if (Failed(SetupReadInstalledValue(kSetupValueVersion, text)) || Failed(KivBasParseUInt64(text, installed))) {
    return BAS_OK;
  }
  uint64_t own = 0;
  KIV_TRY(holder_.GetProductManager()->GetSetupBuild(own));
  KIV_TRACE_DETAIL(logger_, installed, own);
  bool beta = false;
  KIV_TRY(SetupReadInstalledBeta(logger_, beta));
  return installed < own || beta == variables_.IsSet(svBeta) ? BAS_OK : KIV_E_SETUP_OTHER_VERSION;
}

KivBasResult KivSetupDirector::PrepareProducts() {
  KivSetupStepOutcome last;
  KIV_TRY_TRACED(logger_, sub_actions_.RunPrepareUi(last));
  KIV_TRY(last.result);
  if (!last.canceled) {
    // The page has heard of a failure here, and shows it.
    KIV_TRY_TRACED(logger_, sub_actions_.RunPrepareSetup(options_.GetInstallList(), last));
    KIV_TRY_TRACED(logger_, SetupSetProductModes(products_, options_.GetInstallList(), KivSetupMode::kInstall));
  }
  SendProductProperties();
  ReportInstalledProducts();

  if (options_.IsUpdate()) return RunUnattendedUpdate(last);
  if (last.canceled) return BAS_OK;
  KIV_TRY_TRACED(logger_, SetModes(options_.GetUninstall(), KivSetupMode::kUninstall));
  KIV_TRY_TRACED(logger_, SetModes(options_.GetRepair(), KivSetupMode::kRepair));
  answer_.action = SetupPrepareAction::kRunUi;
  return BAS_OK;
}

// The setup's own options, such as "/fmw.pkg", are for no product.
void KivSetupDirector::SendProductProperties() {
  for (const auto& [product, properties] : options_.GetProperties()) {
    if (product == kFrameworkProduct) continue;
    KIV_TRACE_IF_FAILED(logger_, kError, SendProperties(product, properties), product);
  }
}

KivBasResult KivSetupDirector::SendProperties(KivBasStringView product, const KivBasStringPairList& properties) {
  KivBasVariant body;
  KIV_TRY(SetupJsonBuildProperties(properties, body));
  KivBasString json;
  KIV_TRY(SetupJsonToText(body, json));
  return products_.RunProductCommand(kCommandProperties, json, product);
}

void KivSetupDirector::ReportInstalledProducts() {
  KivBasStringVector names;
  KIV_TRACE_IF_FAILED(logger_, kWarn, products_.GetProductNames(names));
  for (const KivBasString& product : names) {
    KivSetupProductInfo info;
    KivBasResult result = SetupQueryProductInfo(products_, product, info);
    if (Succeeded(result) && info.installed) {
      result = holder_.GetStatisticsReporter()->SetProductVersion(product, info.version);
    }
    KIV_TRACE_IF_FAILED(logger_, kWarn, result, product);
  }
}

KivBasResult KivSetupDirector::SetModes(const KivSetupSelection& selection, KivSetupMode mode) {
  return selection.all ? SetupSetAllProductModes(products_, mode)
                       : SetupSetProductModes(products_, selection.products, mode);
}

// The products that could be loaded are updated even when others could not. But no page shows that failure, so it must
// be the result.
KivBasResult KivSetupDirector::RunUnattendedUpdate(const KivSetupStepOutcome& preparation) {
  report_failure_ = false;
  if (preparation.canceled) return Failed(preparation.result) ? preparation.result : BAS_E_ABORTED;

  KivBasString install_base;
  KIV_TRY_TRACED(logger_, info_.GetInfo(kInfoInstallBasePath, {}, install_base));
  KIV_TRY_TRACED(logger_, info_.SetParam(kParamInstallBasePath, install_base, {}));
  KivBasStringVector names;
  KIV_TRY_TRACED(logger_, products_.GetProductNames(names));
  KivSetupStepOutcome execution;
  if (names.IsEmpty()) {
    KIV_TRACE_WARN(logger_, L"no product to update");
  } else {
    KIV_TRY_TRACED(logger_, SetupSetProductModes(products_, names, KivSetupMode::kUpdate));
    KIV_TRY_TRACED(logger_, sub_actions_.RunExecute(execution));
  }
  return Failed(preparation.result) && Succeeded(execution.result) ? preparation.result : execution.result;
}
