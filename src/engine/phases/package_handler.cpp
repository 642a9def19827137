#include "engine/phases/package_handler.h"

#include "api/json/event_bodies.h"
#include "api/names.h"
#include "base/object/scope_guard.h"
#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"
#include "base/sync/timeout.h"
#include "engine/download/http_get_job.h"
#include "engine/download/progress_monitor.h"
#include "engine/products/product_manager.h"
#include "engine/statistics/remote_reporter.h"
#include "formats/packages/package_data.h"
#include "formats/trust/verified_file.h"
#include "log/url_secrets.h"
#include "services/process_service.h"
#include "system/files/delete.h"
#include "system/files/directories.h"
#include "system/files/temp_names.h"

namespace {

KivBasResult GetTargetPath(KivBasStringView file_name, KivBasString& path) {
  KIV_TRY(KivBasGetTempDirectoryToBuffer(path));
  KIV_TRY(KivBasPathAppendComponent(L"KivPackage", path));
  KIV_TRY(KivBasEnsureDirectory(path));
  return KivBasPathCombine(path, file_name, path);
}

}  // namespace

KivBasResult KivSetupPackageHandler::Run(KivBasStringView package_data) {
  AnnounceStart(kEventPackageStarted);
  return FinishStage(kEventPackageFinished, DownloadAndExecute(package_data));
}

KivBasResult KivSetupPackageHandler::DownloadAndExecute(KivBasStringView package_data) const {
  KivSetupPackageData package;
  KIV_TRY(KivSetupParsePackageData(package_data, logger_, package));
  KivBasString path;
  KIV_TRY(GetTargetPath(package.file_name, path));
  KivSetupRemoteReporter reporter;
  KIV_TRY(reporter.Init(*context_.GetEventsHub(), package.report_name));

  // A refused file must not stay where a later program would look for its libraries.
  KivBasScopeGuard discard([&] { (void)KivBasDeleteFile(path); });
  AnnounceStart(kEventPackageDownloadStarted);
  KIV_TRY(FinishStage(kEventPackageDownloadFinished, DownloadPackage(package, path)));
  AnnounceStart(kEventPackageExecuteStarted);
  const KivBasResult result = FinishStage(kEventPackageExecuteFinished, ExecutePackage(path, package.parameters));
  if (Succeeded(result)) discard.Dismiss();
  if (Failed(result)) KIV_TRACE_IF_FAILED(logger_, kError, reporter.FinalReport(result));
  return result;
}

KivBasResult KivSetupPackageHandler::DownloadPackage(const KivSetupPackageData& package, KivBasStringView path) const {
  KivBasString url;
  KIV_TRY(url.Concat(package.base_url, package.base_url.EndsWith(L"/") ? L"" : L"/", package.file_name));
  KivSetupDownloadProgressMonitor monitor(*context_.GetEventsHub(), logger_);
  KIV_TRY(monitor.Start(package.progress_name));
  KivSetupHttpGetJob job(logger_, &monitor);
  KIV_TRY(job.Init());
  KivBasStringPairList headers, response_headers;
  KIV_TRACE_IF_FAILED(logger_, kError,
                      context_.GetProductManager()->GetRequestHeaders(KivSetupRequestKind::kDownload, headers));
  KIV_TRY_TRACED(logger_,
                 job.Run(KivFmwHttpLimitsFor(KivFmwHttpPurpose::kPackage), url, path, headers, response_headers),
                 KivLogUrl(url));
  return BAS_OK;
}

KivBasResult KivSetupPackageHandler::ExecutePackage(KivBasStringView path, KivBasStringView parameters) const {
  KivFmwVerifiedFile program;
  KIV_TRY_TRACED(logger_, program.Open(path), path);
  KivBasProcess process;
  KIV_TRY_TRACED(logger_,
                 program.StartWithElevationFallback(parameters, KivBasElevate::kIfNeeded,
                                                    KivBasPathParentViewOf(program.path()), process),
                 path, parameters);
  program.Close();

  KIV_TRY(process.Wait(kInfinite));
  uint32_t exit_code = 0;
  KIV_TRY(process.GetExitCode(exit_code));
  KIV_TRY(KivBasResult{exit_code});
  return BAS_OK;
}

KivBasResult KivSetupPackageHandler::FinishStage(KivBasStringView event, KivBasResult result) const {
  KIV_TRACE_IF_FAILED(logger_, kError, result, event);
  KivBasVariant body;
  KIV_TRY_TRACED(logger_, SetupJsonBuildPackageResult(result, /*canceled=*/false, body));
  KIV_TRY(AnnounceEnd(event, body));
  return result;
}
