#include "engine/commander.h"

#include "api/json/text.h"
#include "api/names.h"
#include "api/results.h"
#include "base/json/variant.h"
#include "base/text/text_compare.h"
#include "engine/components/names.h"
#include "engine/phases/finalizator.h"
#include "engine/phases/package_handler.h"
#include "engine/prepare/director.h"
#include "engine/prepare/system_requirements.h"
#include "engine/prepare/system_restarter.h"
#include "engine/products/action_processor.h"
#include "engine/products/install_path.h"
#include "engine/products/product_api_manager.h"
#include "engine/products/product_manager.h"
#include "engine/products/product_queries.h"
#include "engine/resource_holder.h"
#include "engine/variables.h"
#include "engine/worker_process.h"
#include "log/trace_failure.h"
#include "system/identity/machine.h"

namespace {

KivBasResult AnswerProducts(KivSetupResourceHolder& holder, KivBasVariant& body) {
  KivBasStringVector names;
  KIV_TRY(holder.GetProductApiManager()->GetProductNames(names));
  return SetupJsonBuildProductNames(names, body);
}

KivBasResult AnswerComputerName(KivSetupResourceHolder&, KivBasVariant& body) {
  KivBasString name;
  KIV_TRY(KivBasGetComputerName(name));
  return SetupJsonBuildComputerName(name, body);
}

KivBasResult AnswerSetupInfo(KivSetupResourceHolder& holder, KivBasVariant& body) {
  return SetupJsonBuildBeta(holder.GetVariables()->IsSet(svBeta), body);
}

KivBasResult AnswerUiFilesDirs(KivSetupResourceHolder& holder, KivBasVariant& body) {
  KivBasString ui_folder;
  KIV_TRY(holder.GetVariables()->GetString(svSetupUiDir, ui_folder));
  KivBasString chromium_folder;
  KIV_TRY(holder.GetVariables()->GetString(svChromiumDir, chromium_folder));
  return SetupJsonBuildUiFilesDirs(ui_folder, chromium_folder, body);
}

KivBasResult AnswerInstallBasePath(KivSetupResourceHolder& holder, KivBasVariant& body) {
  KivBasString folder;
  KIV_TRY(holder.GetVariables()->GetString(svInstallBaseDir, folder));
  return SetupJsonBuildInstallBaseDir(folder, body);
}

KivBasResult AnswerProductsInfo(KivSetupResourceHolder& holder, KivBasVariant& body) {
  KivBasStringVector names;
  KIV_TRY(holder.GetProductApiManager()->GetProductNames(names));
  KivBasStringMap<bool> installed;
  for (const KivBasString& product : names) {
    KivSetupProductInfo info;
    KIV_TRY(SetupQueryProductInfo(*holder.GetProductApiManager(), product, info));
    KIV_TRY(installed.Insert(product, info.installed));
  }
  return SetupJsonBuildProductsInfo(installed, body);
}

KivBasResult AnswerLegalDocDir(KivSetupResourceHolder& holder, KivBasVariant& body) {
  KivBasString folder;
  KIV_TRY(holder.GetProductManager()->GetComponentPath(kLegalComponent, folder));
  return SetupJsonBuildLegalDocDir(folder, body);
}

struct Query {
  KivBasStringView name;
  KivBasResult (*answer)(KivSetupResourceHolder& holder, KivBasVariant& body);
};

constexpr Query kQueries[] = {
    {kInfoProducts, AnswerProducts},
    {kInfoComputerName, AnswerComputerName},
    {kInfoSetupInfo, AnswerSetupInfo},
    {kInfoSetupUiFilesDirs, AnswerUiFilesDirs},
    {kInfoInstallBasePath, AnswerInstallBasePath},
    {kInfoProductsInfo, AnswerProductsInfo},
    {kInfoLegalDocDir, AnswerLegalDocDir},
};

bool EqualsIgnoringCase(KivBasStringView a, KivBasStringView b) { return KivBasCompareTextNoCaseAscii(a, b) == 0; }

// Once the setup is installed, all products go where it is.
KivBasResult ChangeInstallBase(KivSetupVariables& variables, KivBasStringView folder, KivNamedLogger logger) {
  if (!variables.IsSet(svInstBaseDirLock)) {
    KIV_TRY(SetupCheckSetupFolderIsOurs(folder));
    return variables.SetString(svInstallBaseDir, folder);
  }
  KivBasString installed;
  KIV_TRY(variables.GetString(svInstallBaseDir, installed));
  if (EqualsIgnoringCase(folder, installed)) return BAS_OK;
  KIV_TRACE_WARN(logger, KIV_E_SETUP_PATH_LOCKED, installed, folder);
  return KIV_E_SETUP_PATH_LOCKED;
}

}  // namespace

KivSetupCommander::KivSetupCommander(KivSetupResourceHolder& holder) : holder_(holder) {}

KivSetupCommander::~KivSetupCommander() = default;

KivBasResult KivSetupCommander::Initialize() {
  KIV_TRY(environment_.Initialize());
  KIV_TRY(worker_.Create());
  KIV_TRY(worker_->Initialize(holder_.GetVariables(), holder_.GetMessageRouter()));
  return queue_.Start();
}

void KivSetupCommander::Shutdown() {
  KIV_TRACE_IF_FAILED(logger_, kError, queue_.Stop());
  KIV_TRACE_IF_FAILED(logger_, kError, worker_->Stop(kWorkerStopTimeoutMs));
}

KivBasResult KivSetupCommander::GetInfo(KivBasStringView name, KivBasStringView product, KivBasStringBuffer json) {
  if (!product.IsEmpty()) return holder_.GetProductApiManager()->GetProductInfo(name, product, json);
  KivBasVariant body;
  KIV_TRY(Answer(name, body));
  return SetupJsonToText(body, json);
}

KivBasResult KivSetupCommander::Answer(KivBasStringView name, KivBasVariant& body) {
  if (name == kInfoInitialEnvironmentCheck) return AnswerEnvironmentCheck(body);
  for (const Query& query : kQueries) {
    if (name == query.name) return query.answer(holder_, body);
  }
  return BAS_E_INVALIDARG;
}

KivBasResult KivSetupCommander::AnswerEnvironmentCheck(KivBasVariant& body) {
  KivSetupSystemRequirements requirements(logger_);
  KivSetupCheckResult result{};
  KIV_TRY(environment_.Run(requirements, result));
  return SetupJsonBuildCheckResult(result, body);
}

KivBasResult KivSetupCommander::SetParam(KivBasStringView name, KivBasStringView json, KivBasStringView product) {
  // To a module, what the page sets is a command: its SetParam is for the engine alone.
  if (!product.IsEmpty()) return holder_.GetProductApiManager()->RunProductCommand(name, json, product);
  if (name == kParamOffline) return holder_.GetVariables()->SetBool(svMode, false);
  if (name == kParamInstallBasePath) return SetInstallBasePath(json);
  return BAS_E_INVALIDARG;
}

KivBasResult KivSetupCommander::SetInstallBasePath(KivBasStringView json) {
  KivBasString folder;
  KIV_TRY(SetupJsonReadInstallBaseDir(json, folder));
  KIV_TRY(SetupValidateInstallPath(folder));
  KIV_TRY(ChangeInstallBase(*holder_.GetVariables(), folder, logger_));
  KivFmwProductApiManager& products = *holder_.GetProductApiManager();
  KivBasStringVector names;
  KIV_TRY(products.GetProductNames(names));
  for (const KivBasString& product : names) {
    KIV_TRY_TRACED(logger_, products.SetProductParam(kParamInstallBasePath, json, product), product);
  }
  return BAS_OK;
}

void KivSetupCommander::HandleAction(KivBasStringView action, KivBasStringView json, KivBasStringView product) {
  KIV_TRACE_DEBUG(logger_, action, json, product);
  const KivBasResult result = product.IsEmpty()
                                  ? RunAction(action, json)
                                  : holder_.GetProductApiManager()->RunProductCommand(action, json, product);
  KIV_TRACE_IF_FAILED(logger_, kWarn, result, action, product);
}

KivBasResult KivSetupCommander::RunAction(KivBasStringView action, KivBasStringView json) {
  if (action == kCommandPrepare) return KivSetupDirector(holder_, *this, *this, *worker_).Prepare(json);
  if (action == kCommandExecute) return KivSetupActionProcessor(holder_, *worker_).Exec();
  if (action == kCommandPrepareUi) return holder_.GetProductManager()->RunPrepareUi();
  if (action == kCommandPrepareSetup) return PrepareSetup(json);
  if (action == kCommandSystemRestart) return RestartSystem(json);
  if (action == kCommandPackage) return RunPackage(json);
  if (EqualsIgnoringCase(action, kCommandSelfUpdate)) return holder_.GetProductManager()->RunSelfUpdate();
  if (EqualsIgnoringCase(action, kCommandFinalize)) return KivSetupFinalizator(holder_).Run();
  return BAS_E_INVALIDARG;
}

KivBasResult KivSetupCommander::PrepareSetup(KivBasStringView json) {
  KivBasStringVector products;
  KIV_TRACE_IF_FAILED(logger_, kError, SetupJsonReadProducts(json, products), json);
  return holder_.GetProductManager()->RunPrepareSetup(products);
}

KivBasResult KivSetupCommander::RestartSystem(KivBasStringView json) {
  bool close_apps = false;
  int32_t timeout = 0;
  KIV_TRY(SetupJsonReadRestartParams(json, close_apps, timeout));
  return KivSetupSystemRestarter(*holder_.GetEventsHub(), *holder_.GetMessageRouter()).Run(close_apps, timeout);
}

KivBasResult KivSetupCommander::RunPackage(KivBasStringView json) {
  KivBasString package_data;
  KIV_TRY(SetupJsonReadBase64Data(json, package_data));
  return KivSetupPackageHandler(holder_).Run(package_data);
}
