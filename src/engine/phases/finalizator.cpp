#include "engine/phases/finalizator.h"

#include "api/events_hub.h"
#include "api/names.h"
#include "api/options/params.h"
#include "api/post_install/organizer.h"
#include "api/worker/client.h"
#include "api/worker/requests.h"
#include "formats/packages/package_data.h"
#include "system/files/attributes.h"

namespace {

KivBasResult BuildPostInstallSteps(const KivBasStringVector& packages, KivNamedLogger logger,
                                   KivSetupPostInstallStepList& steps) {
  for (const KivBasString& text : packages) {
    KivSetupPackageData package;
    KIV_TRY_TRACED(logger, KivSetupParsePackageData(text, logger, package), steps.Size());
    KIV_TRY(steps.PushBack({.package_id = std::move(package.progress_name),
                            .download_id = std::move(package.file_name),
                            .params = std::move(package.parameters),
                            .url = std::move(package.base_url),
                            .context = std::move(package.report_name)}));
  }
  return BAS_OK;
}

}  // namespace

KivBasResult KivSetupFinalizator::Run() {
  AnnounceStart(kEventFinalizeStarted);
  const KivBasResult result = RecordPostInstallPackages();
  KIV_TRACE_IF_FAILED(logger_, kError, result);
  KIV_TRY_TRACED(logger_, context_.GetEventsHub()->Broadcast({}, kEventFinalizeFinished, {}));
  return result;
}

KivBasResult KivSetupFinalizator::RecordPostInstallPackages() const {
  KivBasStringVector packages;
  KIV_TRY(ReadPostInstallPackages(packages));
  if (packages.IsEmpty()) return BAS_OK;
  uint32_t mode = 0;
  KIV_TRY(variables().GetUInt(svSetupMode, mode));
  if (KivSetupMode{mode} != KivSetupMode::kInstall) return BAS_OK;

  KivSetupPostInstallStepList steps;
  KIV_TRY(BuildPostInstallSteps(packages, logger_, steps));
  KivSetupPostInstallOrganizer organizer;
  KIV_TRY(organizer.AddSteps(steps));
  KivSetupStorePostInstallRequest request{.restart_mode = variables().GetRestartMode()};
  bool changed = false;
  KIV_TRY(organizer.BuildMergedText(request.steps, changed));
  KIV_TRACE_DEBUG(logger_, changed, request.steps);
  return changed ? KivSetupSendToWorker(context_.GetMessageRouter(), logger_, request) : BAS_OK;
}

KivBasResult KivSetupFinalizator::ReadPostInstallPackages(KivBasStringVector& packages) const {
  KivBasString path;
  KIV_TRY(variables().GetString(svProductsCfgFN, path));
  if (const KivBasResult exists = KivBasFileExists(path); Failed(exists)) {
    KIV_TRACE_INFO(logger_, exists, path);
    return BAS_OK;
  }
  KivSetupParams params(logger_);
  KIV_TRY(params.Parse(path));
  return packages.Assign(params.GetPostInstallSteps());
}
