#include "engine/statistics/remote_reporter.h"

#include "api/events_hub.h"
#include "api/json/event_bodies.h"
#include "api/names.h"
#include "api/results.h"
#include "log/trace_failure.h"

namespace {

constexpr KivBasStringView kComponent = L"setup";
constexpr KivBasStringView kProgress = L"progress";
constexpr KivBasStringView kState = L"state";
constexpr int32_t kComplete = 100;

enum State : int32_t { kRunning = 0, kFailed = 5 };

}  // namespace

KivBasResult KivSetupRemoteReporter::Init(KivSetupApiEvents& events, KivBasStringView name) {
  if (name.IsEmpty()) return BAS_E_INVALIDARG;
  KIV_TRY(name_.Assign(name));
  KIV_TRY(lock_.Initialize());
  OpenHubClient();
  if (hub_client_) KIV_TRY_TRACED(logger_, events.Subscribe(*this, subscription_));
  return BAS_OK;
}

void KivSetupRemoteReporter::OpenHubClient() {
  KivBasResult result = CreateHubAppClient(logger_, hub_client_);
  if (Succeeded(result)) result = hub_client_->Initialize(L"installer", /*version=*/0);
  if (Succeeded(result)) return;
  KIV_TRACE_INFO(logger_, result);
  hub_client_.Reset();
}

KivBasResult KivSetupRemoteReporter::OnEvent(KivBasStringView source, KivBasStringView name, KivBasStringView json) {
  KivBasCsGuard guard(lock_);
  // The progress of a download names what is downloaded as its source.
  if (downloading_ && name == kEventDownloadProgress) return OnProgress(json);
  if (downloading_ && SetupIsEngineEvent(source, name, kEventPackageDownloadFinished)) return OnDownloadFinished(json);
  if (!downloading_ && SetupIsEngineEvent(source, name, kEventPackageDownloadStarted)) {
    KIV_TRACE_DEBUG(logger_, name);
    KIV_TRACE_INFO(logger_, name_);
    downloading_ = true;
    KIV_TRACE_IF_FAILED(logger_, kError, WriteProgress(0));
  }
  return BAS_OK;
}

KivBasResult KivSetupRemoteReporter::OnProgress(KivBasStringView json) {
  KIV_TRACE_DEBUG(logger_, json);
  uint32_t current = 0, total = 0;
  int8_t percent = 0;
  KIV_TRY_TRACED(logger_, SetupJsonReadProgress(json, current, total, percent));
  KIV_TRACE_IF_FAILED(logger_, kError, WriteProgress(percent), int32_t{percent});
  return BAS_OK;
}

KivBasResult KivSetupRemoteReporter::OnDownloadFinished(KivBasStringView json) {
  KIV_TRACE_DEBUG(logger_, json);
  downloading_ = false;
  KivBasResult result = BAS_OK;
  bool canceled = false;
  KIV_TRY_TRACED(logger_, SetupJsonReadPackageResult(json, result, canceled));
  KIV_TRACE_INFO(logger_, name_, result);
  KIV_TRACE_IF_FAILED(logger_, kError,
                      Failed(result) ? WriteFailure(KIV_E_PACKAGE_NOT_DOWNLOADED) : WriteProgress(kComplete));
  // The package's program may replace the hub's library.
  hub_client_.Reset();
  return BAS_OK;
}

KivBasResult KivSetupRemoteReporter::FinalReport(KivBasResult code) {
  KIV_TRACE_DEBUG(logger_, code);
  KIV_TRY_TRACED(logger_, name_.IsEmpty() ? BAS_E_NOT_INITIALIZED : BAS_OK);
  KivBasCsGuard guard(lock_);
  if (!hub_client_) OpenHubClient();
  KIV_TRACE_IF_FAILED(logger_, kError, WriteFailure(KIV_E_PACKAGE_FAILED));
  return BAS_OK;
}

KivBasResult KivSetupRemoteReporter::WriteProgress(int32_t percent) {
  KIV_TRACE_DEBUG(logger_, percent, hub_client_.Get() != nullptr);
  if (!hub_client_) return BAS_OK;
  KIV_TRY(Set(kProgress, percent));
  KIV_TRY(Set(kState, kRunning));
  return WriteIdentityAndCommit();
}

KivBasResult KivSetupRemoteReporter::WriteFailure(KivBasResult code) {
  KIV_TRACE_DEBUG(logger_, code, hub_client_.Get() != nullptr);
  if (!hub_client_) return BAS_OK;
  KIV_TRY(Set(kProgress, 0));
  KIV_TRY(Set(kState, kFailed));
  KIV_TRY(Set(L"result", ToSigned(code)));
  return WriteIdentityAndCommit();
}

KivBasResult KivSetupRemoteReporter::Set(KivBasStringView name, int32_t number) {
  KivBasString text;
  KIV_TRY(text.Format(L"%d", number));
  return hub_client_->SetStaticValue(kComponent, name, text);
}

KivBasResult KivSetupRemoteReporter::WriteIdentityAndCommit() {
  KIV_TRY(hub_client_->SetStaticValue(kComponent, L"applicationId", name_));
  KIV_TRY(hub_client_->SetStaticValue(kComponent, L"action", L"none"));
  KIV_TRY(hub_client_->SetStaticValue(kComponent, L"isFramework", L"true"));
  KIV_TRY(hub_client_->SetStaticValue(kComponent, L"isUserInteraction", L"false"));
  KIV_TRACE_IF_FAILED(logger_, kError, hub_client_->Commit());
  return BAS_OK;
}
