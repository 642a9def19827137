#pragma once

// The bodies of the events; those that end in "_started" have none. api/json/text.h has the rules for all bodies.

#include "api/json/engine_bodies.h"
#include "api/modes.h"

// What the bootstrap is to do after "prepare".
enum class SetupPrepareAction : uint32_t {
  kRunUi = 1,
  kShowError,
  kShowFailedRequirement,
  kReloadEngine,
  kStartSetup,
};

struct KivSetupPrepareAnswer {
  SetupPrepareAction action = SetupPrepareAction::kShowError;
  KivBasResult result = BAS_OK;
  KivSetupCheckResult init_result = KivSetupCheckResult::kOk;
  KivBasString api_dll_dir;
  KivBasString setup_exe_path;
  KivBasString setup_exe_params;
};

// What "prepare" is to do after the self-update.
enum class KivSetupContinueState : uint32_t { kContinue, kStop, kReloadEngine, kStartSetup };

struct KivSetupSelfUpdateResult {
  KivBasResult result = BAS_OK;
  bool canceled = false;
  KivSetupContinueState continue_state = KivSetupContinueState::kContinue;
  KivBasString api_dll_dir;
  KivBasString setup_exe_path;
  KivBasString setup_exe_params;
};

// "prepare_finished"
KivBasResult SetupJsonBuildPrepareFinished(const KivSetupPrepareAnswer& answer, KivBasVariant& body);
KivBasResult SetupJsonReadPrepareFinished(KivBasStringView json, KivSetupPrepareAnswer& answer);

// "self_update_finished"
KivBasResult SetupJsonBuildSelfUpdateFinished(const KivSetupSelfUpdateResult& update, KivBasVariant& body);
KivBasResult SetupJsonReadSelfUpdateFinished(KivBasStringView json, KivSetupSelfUpdateResult& update);

// "prepare_ui_finished" and "prepare_setup_finished"
KivBasResult SetupJsonBuildStepFinished(KivBasResult result, bool canceled, KivBasVariant& body);
KivBasResult SetupJsonReadStepFinished(KivBasStringView json, KivBasResult& result, bool& canceled);

// "package_finished", "package_download_finished" and "package_execute_finished"
KivBasResult SetupJsonBuildPackageResult(KivBasResult result, bool canceled, KivBasVariant& body);
KivBasResult SetupJsonWritePackageResult(KivBasResult result, bool canceled, KivBasStringBuffer json);
KivBasResult SetupJsonReadPackageResult(KivBasStringView json, KivBasResult& result, bool& canceled);

// "system_restart_finished"
KivBasResult SetupJsonBuildResult(KivBasResult result, KivBasVariant& body);

// "download_progress"
KivBasResult SetupJsonWriteProgress(uint32_t current_bytes, uint32_t total_bytes, int8_t progress, uint32_t context,
                                    KivBasStringBuffer json);
KivBasResult SetupJsonReadProgress(KivBasStringView json, uint32_t& current_bytes, uint32_t& total_bytes,
                                   int8_t& progress);

// "exec_finished" and a product's "exec_prod_finished". Here "canceled" is the number 0 or 1.
KivBasResult SetupJsonBuildExecFinished(KivBasResult result, KivSetupRestartMode restart, bool canceled,
                                        KivBasVariant& body);
KivBasResult SetupJsonReadExecFinished(KivBasStringView json, KivBasResult& result, KivSetupRestartMode& restart,
                                       bool& canceled);

// A product's "product_cleanup_finished". "uninstall_need" is the number 0 or 1.
KivBasResult SetupJsonBuildCleanupResult(KivBasResult result, bool uninstall_need, KivBasVariant& body);
KivBasResult SetupJsonReadCleanupResult(KivBasStringView json, KivBasResult& result, bool& uninstall_need);
