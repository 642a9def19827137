#include "engine/phases/cleanup.h"

#include "api/json/event_bodies.h"
#include "api/json/product_bodies.h"
#include "api/names.h"
#include "api/results.h"
#include "api/temp_folder.h"
#include "api/worker/command_line.h"
#include "api/worker/proxies.h"
#include "base/native/ntdll.h"
#include "base/paths/path_combine.h"
#include "engine/components/copy_swap.h"
#include "engine/components/names.h"
#include "engine/components/package_cfg_reader.h"
#include "engine/components/unrecorded_copies.h"
#include "engine/phases/product_answer.h"
#include "engine/products/product_api_manager.h"
#include "engine/products/product_manager.h"
#include "engine/products/product_queries.h"
#include "system/files/write_without_links.h"

KivBasResult KivSetupCleanup::Run() {
  KIV_TRACE_INFO(logger_);
  KivBasStringVector ordered;
  KIV_TRY_TRACED(logger_, SetupQueryDependencies(products(), dependencies_));
  KIV_TRY_TRACED(logger_, SetupIndexDependents(dependencies_, dependents_));
  KIV_TRY_TRACED(logger_, KivSetupProductOrder::Order(dependencies_, KivSetupProductOrder::kDependentsFirst, ordered));
  if (const KivBasResult result = CleanupProducts(ordered); result != BAS_OK) {
    KIV_TRACE(logger_, Failed(result) ? KivLogLevel::kError : KivLogLevel::kWarn, result);
    return result;
  }

  bool remove_all = false;
  KIV_TRY_TRACED(logger_, DecideRemoveAll(ordered, remove_all));
  KIV_TRACE_INFO(logger_, remove_all);
  if (remove_all) {
    KIV_TRACE_IF_FAILED(logger_, kError, context_.GetProductManager()->RemoveSetup());
  } else {
    KIV_TRACE_IF_FAILED(logger_, kWarn, SetupRemoveUnrecordedCopies(context_, logger_));
  }
  KIV_TRY_TRACED(logger_, ArmWorkerCleanup(remove_all));
  return BAS_OK;
}

KivBasResult KivSetupCleanup::CleanupProducts(const KivBasStringVector& ordered) {
  for (const KivBasString& product : ordered) {
    KIV_TRACE_INFO(logger_, product);
    bool uninstall_need = false;
    KIV_TRY(CleanupProduct(product, uninstall_need));
    if (!uninstall_need || !CanBeRemoved(product)) continue;
    KivBasString json;
    KIV_TRY(SetupJsonWriteSetupMode(KivSetupMode::kUninstall, json));
    KIV_TRY(products().RunProductCommand(kCommandMode, json, product));
    return KIV_S_SETUP_ANOTHER_PASS;
  }
  return BAS_OK;
}

KivBasResult KivSetupCleanup::CleanupProduct(KivBasStringView product, bool& uninstall_need) const {
  KivSetupProductAnswer answer(product, kEventProductCleanupFinished, products(), logger_);
  KIV_TRY(answer.Expect(*context_.GetEventsHub()));
  KIV_TRY(products().SetProductParam(kParamProductCleanup, {}, product));
  KivBasString json;
  // A module that answers under another name is logged as it answers, and the clean-up of the others goes on.
  const KivBasResult waited = answer.Wait(json);
  if (waited == KIV_E_SETUP_MODULE_OF_ANOTHER_PRODUCT) return BAS_OK;
  KIV_TRY(waited);
  KivBasResult result = BAS_OK;
  const KivBasResult read = SetupJsonReadCleanupResult(json, result, uninstall_need);
  KIV_TRACE_IF_FAILED(logger_, kError, read, product, json);
  if (Failed(read) || Failed(result)) uninstall_need = false;
  return BAS_OK;
}

// Whether it is known to be installed, and all that require it are known not to be.
bool KivSetupCleanup::CanBeRemoved(KivBasStringView product) const {
  KivSetupProductInfo info;
  if (const KivBasVector<KivBasStringView>* dependents = dependents_.FindValue(product)) {
    for (const KivBasStringView name : *dependents) {
      if (Succeeded(SetupQueryProductInfo(products(), name, info)) && !info.installed) continue;
      KIV_TRACE_INFO(logger_, name, product);
      return false;
    }
  }
  return Succeeded(SetupQueryProductInfo(products(), product, info)) && info.installed;
}

KivBasResult KivSetupCleanup::DecideRemoveAll(const KivBasStringVector& loaded, bool& remove_all) const {
  remove_all = false;
  for (const KivBasString& product : loaded) {
    KivSetupProductInfo info;
    KIV_TRY(SetupQueryProductInfo(products(), product, info));
    if (info.installed && !info.standalone) return BAS_OK;
  }
  // A product whose module is not loaded cannot say that it is gone, and would be left without a way to remove it; a
  // record that could not be read cannot say which are recorded.
  if (!context_.GetBackupPackageCfgReader()->ListsTheFile()) return BAS_OK;
  KivBasStringVector recorded;
  KIV_TRY(ListRecordedProducts(recorded));
  KivBasSet<KivBasStringView> loaded_names;
  for (const KivBasString& product : loaded) KIV_TRY(loaded_names.Insert(product.View()));
  for (const KivBasString& product : recorded)
    if (!loaded_names.Contains(product)) return BAS_OK;
  remove_all = true;
  return BAS_OK;
}

KivBasResult KivSetupCleanup::ListRecordedProducts(KivBasStringVector& names) const {
  const KivSetupPackageCfgReader& installed = *context_.GetBackupPackageCfgReader();
  KIV_TRY(installed.GetProductNames(names));
  if (names.EraseIf([](const KivBasString& name) { return name == kSetupProduct; }) == 0) return BAS_OK;
  KivBasStringMap<uint32_t> components;
  KIV_TRY(installed.GetComponents(kSetupProduct, components));
  for (const auto& component : components)
    if (SetupIsProductComponent(component.key)) KIV_TRY(names.PushBack(SetupProductOfComponent(component.key)));
  return BAS_OK;
}

KivBasResult KivSetupCleanup::ArmWorkerCleanup(bool remove_all) const {
  KivSetupArmCleanupRequest request{.process_id = BasCurrentProcessId()};
  KivBasStringVector& folders = request.folders;
  if (remove_all) KIV_TRACE_IF_FAILED(logger_, kError, AddSetupFolders(folders));
  KIV_TRACE_IF_FAILED(logger_, kError, AddFolder(svTempBaseDir, {}, folders));
  if (folders.IsEmpty()) return BAS_OK;

  KIV_TRY(remove_all ? CopyWorkerToTemp(request.program, folders) : GetInstalledWorker(request.program));
  return KivSetupSendToWorker(context_.GetMessageRouter(), logger_, request);
}

KivBasResult KivSetupCleanup::AddFolder(KivBasStringView variable, KivBasStringView below,
                                        KivBasStringVector& folders) const {
  KivBasString folder;
  KIV_TRY(variables().GetPath(variable, below, folder));
  KIV_TRACE_INFO(logger_, folder);
  return folders.PushBack(std::move(folder));
}

KivBasResult KivSetupCleanup::AddSetupFolders(KivBasStringVector& folders) const {
  KivBasString folder;
  KIV_TRY(variables().GetPath(svInstallBaseDir, kInstalledSetupFolder, folder));
  KIV_TRACE_INFO(logger_, folder);
  KIV_TRY(folders.PushBack(folder.View()));
  return SetupListFoldersBesideCopy(folder, folders);
}

KivBasResult KivSetupCleanup::GetInstalledWorker(KivBasString& program) const {
  KIV_TRY(variables().GetPath(svInstallBaseDir, kInstalledSetupFolder, program));
  return KivBasPathAppendComponent(kWorkerFileName, program);
}

// The program that deletes the folders cannot lie in one of them. Its own folder is the last of them: the program
// sets it aside for the restart, as it runs from there.
KivBasResult KivSetupCleanup::CopyWorkerToTemp(KivBasString& program, KivBasStringVector& folders) const {
  KivBasString source, folder;
  KIV_TRY(variables().GetPath(svSetupWrkDir, kWorkerFileName, source));
  KIV_TRY(KivSetupGetCleanupFolder(folder));
  KIV_TRY(KivBasEnsureDirectoryWithoutLinks(folder));
  KIV_TRY(KivBasPathCombine(folder, kWorkerFileName, program));
  KIV_TRY(KivBasCopyFileWithoutLinks(source, program, KivBasIfExists::kReplace));
  KIV_TRACE_INFO(logger_, folder);
  return folders.PushBack(std::move(folder));
}
