#include "api/json/event_bodies.h"

#include "api/json/members.h"

namespace {

constexpr KivJsonBoolMember kCanceled{L"canceled"};
constexpr KivJsonTextMember kApiDllDir{L"api_dll_dir"};
constexpr KivJsonTextMember kSetupExePath{L"setup_exe_path"};
constexpr KivJsonTextMember kSetupExeParams{L"setup_exe_params"};
constexpr KivJsonMember<KivJsonTruncated<>> kCurrentBytes{L"current_bytes"};
constexpr KivJsonMember<KivJsonTruncated<>> kTotalBytes{L"total_bytes"};
constexpr KivJsonMember<KivJsonTruncated<>> kPercent{L"progress"};

constexpr KivJsonBody kPrepareFinished{
    KivJsonMember<KivJsonSigned<SetupPrepareAction::kStartSetup>>{L"action"},
    kJsonResult,
    KivJsonMember<KivJsonSigned<KivSetupCheckResult::kAlreadyRunning>>{L"init_result"},
    kApiDllDir,
    kSetupExePath,
    kSetupExeParams};
constexpr KivJsonBody kSelfUpdateFinished{
    kJsonResult, kCanceled,     KivJsonMember<KivJsonSigned<KivSetupContinueState::kStartSetup>>{L"continue_state"},
    kApiDllDir,  kSetupExePath, kSetupExeParams};
constexpr KivJsonBody kStepFinished{kJsonResult, kCanceled};
constexpr KivJsonBody kResult{kJsonResult};
constexpr KivJsonBody kProgress{kCurrentBytes, kTotalBytes, kPercent};
constexpr KivJsonBody kProgressInContext{kCurrentBytes, kTotalBytes, kPercent,
                                         KivJsonMember<KivJsonUnsigned<>>{L"context"}};
constexpr KivJsonBody kExecFinished{kJsonResult, KivJsonMember<KivJsonSigned<KivSetupRestartMode::kAtOnce>>{L"restart"},
                                    KivJsonMember<KivJsonZeroOrOne>{kCanceled.name}};
constexpr KivJsonBody kCleanupResult{kJsonResult, KivJsonMember<KivJsonZeroOrOne>{L"uninstall_need"}};

}  // namespace

KivBasResult SetupJsonBuildPrepareFinished(const KivSetupPrepareAnswer& answer, KivBasVariant& body) {
  return kPrepareFinished.Build(body, answer.action, answer.result, answer.init_result, answer.api_dll_dir,
                                answer.setup_exe_path, answer.setup_exe_params);
}

KivBasResult SetupJsonReadPrepareFinished(KivBasStringView json, KivSetupPrepareAnswer& answer) {
  KIV_TRY(kPrepareFinished.Read(json, answer.action, answer.result, answer.init_result, answer.api_dll_dir,
                                answer.setup_exe_path, answer.setup_exe_params));
  return answer.action >= SetupPrepareAction::kRunUi ? BAS_OK : BAS_E_INVALID_DATA;
}

KivBasResult SetupJsonBuildSelfUpdateFinished(const KivSetupSelfUpdateResult& update, KivBasVariant& body) {
  return kSelfUpdateFinished.Build(body, update.result, update.canceled, update.continue_state, update.api_dll_dir,
                                   update.setup_exe_path, update.setup_exe_params);
}

KivBasResult SetupJsonReadSelfUpdateFinished(KivBasStringView json, KivSetupSelfUpdateResult& update) {
  return kSelfUpdateFinished.Read(json, update.result, update.canceled, update.continue_state, update.api_dll_dir,
                                  update.setup_exe_path, update.setup_exe_params);
}

KivBasResult SetupJsonBuildStepFinished(KivBasResult result, bool canceled, KivBasVariant& body) {
  return kStepFinished.Build(body, result, canceled);
}

KivBasResult SetupJsonReadStepFinished(KivBasStringView json, KivBasResult& result, bool& canceled) {
  return kStepFinished.Read(json, result, canceled);
}

KivBasResult SetupJsonBuildPackageResult(KivBasResult result, bool canceled, KivBasVariant& body) {
  return kStepFinished.Build(body, result, canceled);
}

KivBasResult SetupJsonWritePackageResult(KivBasResult result, bool canceled, KivBasStringBuffer json) {
  return kStepFinished.Write(json, result, canceled);
}

KivBasResult SetupJsonReadPackageResult(KivBasStringView json, KivBasResult& result, bool& canceled) {
  return kStepFinished.Read(json, result, canceled);
}

KivBasResult SetupJsonBuildResult(KivBasResult result, KivBasVariant& body) { return kResult.Build(body, result); }

KivBasResult SetupJsonWriteProgress(uint32_t current_bytes, uint32_t total_bytes, int8_t progress, uint32_t context,
                                    KivBasStringBuffer json) {
  return kProgressInContext.Write(json, current_bytes, total_bytes, progress, context);
}

KivBasResult SetupJsonReadProgress(KivBasStringView json, uint32_t& current_bytes, uint32_t& total_bytes,
                                   int8_t& progress) {
  return kProgress.Read(json, current_bytes, total_bytes, progress);
}

KivBasResult SetupJsonBuildExecFinished(KivBasResult result, KivSetupRestartMode restart, bool canceled,
                                        KivBasVariant& body) {
  return kExecFinished.Build(body, result, restart, canceled);
}

KivBasResult SetupJsonReadExecFinished(KivBasStringView json, KivBasResult& result, KivSetupRestartMode& restart,
                                       bool& canceled) {
  return kExecFinished.Read(json, result, restart, canceled);
}

KivBasResult SetupJsonBuildCleanupResult(KivBasResult result, bool uninstall_need, KivBasVariant& body) {
  return kCleanupResult.Build(body, result, uninstall_need);
}

KivBasResult SetupJsonReadCleanupResult(KivBasStringView json, KivBasResult& result, bool& uninstall_need) {
  return kCleanupResult.Read(json, result, uninstall_need);
}
