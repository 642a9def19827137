#include "engine/download/preparator.h"

#include <algorithm>

#include "api/json/product_bodies.h"
#include "api/json/text.h"
#include "api/names.h"
#include "api/product_name.h"
#include "base/object/scope_guard.h"
#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"
#include "base/text/text_compare.h"
#include "engine/download/control_file_cache.h"
#include "engine/download/http_get_job.h"
#include "engine/download/progress_monitor.h"
#include "engine/download/request_headers.h"
#include "engine/products/product_api_manager.h"
#include "engine/products/product_manager.h"
#include "engine/resource_holder.h"
#include "engine/variables.h"
#include "formats/packages/ctf_entry_selector.h"
#include "formats/packages/update_package.h"
#include "formats/trust/verified_file.h"
#include "log/trace_failure.h"
#include "log/url_secrets.h"
#include "settings.h"
#include "system/files/delete.h"
#include "system/files/directories.h"

namespace {

constexpr KivBasStringView kControlFileExtension = L".ctf";

KivBasResult BuildServerAddress(KivBasStringView domain, KivBasStringView code, bool beta, KivBasString& address) {
  return address.Format(L"http://%s.%s/%s/%s/ltst/update/", code, domain, beta ? L"beta" : L"softw", code);
}

bool IsSetupCode(KivBasStringView name) {
  const bool is_binary = KivBasEndsWithNoCase(name, L".exe") || KivBasEndsWithNoCase(name, L".dll");
  return (is_binary && KivBasStartsWithNoCase(name, L"kiv")) || KivBasEqualsNoCase(name, L"libcef.dll");
}

// Its entry in the control file gives the package's size, so that no server can fill the disk with a reply without end,
// nor pass a reply cut short as whole.
KivFmwHttpLimits PackageLimits(const KivUpdateInfoRecord& entry) {
  KivFmwHttpLimits limits = KivFmwHttpLimitsFor(KivFmwHttpPurpose::kPackage);
  limits.max_body_bytes = static_cast<int64_t>(std::min<uint64_t>(entry.GetValue(), limits.max_body_bytes));
  return limits;
}

}  // namespace

KivBasResult KivSetupPreparator::Init(KivBasStringView product, KivBasStringView product_code) {
  KIV_TRY(SetupCheckProductName(product_code));
  KIV_TRY(product_.Assign(product));
  KivSetupVariables& variables = *context_.GetVariables();
  const bool beta = variables.IsSet(svBeta);

  for (const KivBasStringView domain : {KivBasStringView(kSettingUpdateDomain), {kSettingBackupDomain}}) {
    KivBasString url;
    KIV_TRY(BuildServerAddress(domain, product_code, beta, url));
    KIV_TRY(url.Append(product_code, kControlFileExtension));
    KIV_TRY(control_file_urls_.PushBack(std::move(url)));
  }
  KIV_TRY(BuildServerAddress(kSettingDownloadDomain, product_code, beta, package_folder_url_));

  KIV_TRY(variables.GetString(svTempDownloadDir, download_directory_));
  if (download_directory_.IsEmpty()) return BAS_E_INVALIDARG;
  KIV_TRY(KivBasPathCombine(download_directory_, product.IsEmpty() ? product_code : product, control_file_path_));
  return control_file_path_.Append(kControlFileExtension);
}

KivBasResult KivSetupPreparator::Prepare(KivBasStringView component, uint32_t installed_build,
                                         KivBasStringView target_directory, KivBasStringVector& paths,
                                         uint32_t& new_build, bool& named) {
  if (component.IsEmpty() || target_directory.IsEmpty()) return BAS_E_INVALIDARG;
  KivSetupDownloadProgressMonitor monitor(*context_.GetEventsHub(), logger_);
  KIV_TRY(monitor.Start(product_));
  KivSetupHttpGetJob job(logger_, &monitor);
  KIV_TRY(job.Init());
  KIV_TRY_TRACED(logger_, KivBasEnsureDirectory(target_directory), target_directory);

  KivBasRefPtr<KivCtfReader> control_file;
  KIV_TRY(FindControlFile(job, control_file));
  KIV_TRY(CheckNotCanceled());
  KivBasRefPtr<KivUpdateInfoRecord> entry;
  KIV_TRY(KivCtfChooseEntry(logger_, *control_file, component, installed_build, entry, named));
  if (!entry) return BAS_OK;

  const KivBasStringView name = entry->GetName();
  if (name != KivBasPathFileNameOf(name)) return BAS_E_INVALID_DATA;
  KivBasString url, package;
  KIV_TRY(url.Concat(package_folder_url_, name));
  KIV_TRY(KivBasPathCombine(download_directory_, name, package));
  KIV_TRY(DownloadFile(job, PackageLimits(*entry), url, package, entry->GetValue()));
  KIV_TRY(CheckNotCanceled());
  KIV_TRY_TRACED(logger_, Unpack(package, target_directory, paths), package);
  new_build = entry->GetLabelValue();
  return BAS_OK;
}

KivBasStringView KivSetupPreparator::control_file_name() const { return KivBasPathFileNameOf(control_file_path_); }

// A product that finds its control file fetched already keeps the headers of that reply, as if it had asked itself.
KivBasResult KivSetupPreparator::FindControlFile(KivSetupHttpGetJob& job, KivBasRefPtr<KivCtfReader>& reader) {
  KivSetupControlFileCache& cache = *context_.GetControlFiles();
  KivBasResult last_failure = BAS_E_INVALIDARG;
  for (const KivBasString& url : control_file_urls_) {
    KivSetupControlFileCache::Entry fetched;
    KIV_TRY(cache.Find(url, fetched));
    if (fetched.reader) {
      reader = fetched.reader;
      KIV_TRACE_IF_FAILED(logger_, kError, StoreResponseHeaders(fetched.response_headers), product_);
      return BAS_OK;
    }
    last_failure = DownloadFile(job, KivFmwHttpLimitsFor(KivFmwHttpPurpose::kControlFile), url, control_file_path_,
                                std::nullopt, &fetched.response_headers);
    if (Failed(last_failure)) continue;
    KIV_TRY(reader.Create(logger_));
    KIV_TRY(reader->LoadFile(control_file_path_));
    fetched.reader = reader;
    return cache.Keep(url, std::move(fetched));
  }
  return last_failure;
}

// An earlier download may be on record with files of the same names. Once they are gone, that record is dropped when it
// is next read, and no later run takes a mix of the two builds or a refused file for it.
KivBasResult KivSetupPreparator::Unpack(KivBasStringView package, KivBasStringView target_directory,
                                        KivBasStringVector& paths) const {
  KivBasStringVector unpacked;
  KivBasScopeGuard discard([&] {
    for (const KivBasString& path : unpacked) (void)KivBasDeleteFile(path);
  });
  KIV_TRY(KivUpdatePackage(logger_).ExtractFile(package, target_directory, unpacked));
  for (const KivBasString& path : unpacked)
    if (product_.IsEmpty() && IsSetupCode(KivBasPathFileNameOf(path)))
      KIV_TRY_TRACED(logger_, KivFmwVerifiedFile::Screen(path), path);
  KIV_TRY(paths.Append(unpacked));
  discard.Dismiss();
  return BAS_OK;
}

KivBasResult KivSetupPreparator::CheckNotCanceled() const {
  if (!context_.GetVariables()->IsSet(svCanceled)) return BAS_OK;
  KIV_TRACE_INFO(logger_, BAS_E_ABORTED);
  return BAS_E_ABORTED;
}

KivBasResult KivSetupPreparator::DownloadFile(KivSetupHttpGetJob& job, const KivFmwHttpLimits& limits,
                                              KivBasStringView url, KivBasStringView path,
                                              std::optional<uint64_t> expected_size,
                                              KivBasStringPairList* kept_headers) const {
  KivBasStringPairList headers, stored, response_headers;
  KIV_TRACE_IF_FAILED(logger_, kError,
                      context_.GetProductManager()->GetRequestHeaders(KivSetupRequestKind::kDownload, headers));
  KIV_TRACE_IF_FAILED(logger_, kError, LoadStoredHeaders(stored), product_);
  KIV_TRACE_IF_FAILED(logger_, kError, SetupMergeHeaders(stored, headers));
  KIV_TRY_TRACED(logger_, job.Run(limits, url, path, headers, response_headers, expected_size), KivLogUrl(url));
  KIV_TRACE_IF_FAILED(logger_, kError, StoreResponseHeaders(response_headers), product_);
  if (kept_headers) kept_headers->Swap(response_headers);
  return BAS_OK;
}

KivBasResult KivSetupPreparator::LoadStoredHeaders(KivBasStringPairList& headers) const {
  if (product_.IsEmpty())
    return context_.GetProductManager()->GetRequestHeaders(KivSetupRequestKind::kProduct, headers);
  KivBasString json;
  KIV_TRY(context_.GetProductApiManager()->QueryProductInfo(kQueryHttpHeader, product_, json));
  return SetupJsonReadHttpHeaders(json, headers);
}

KivBasResult KivSetupPreparator::StoreResponseHeaders(const KivBasStringPairList& headers) const {
  if (product_.IsEmpty()) return BAS_OK;
  KivBasVariant body;
  KIV_TRY(SetupJsonBuildHttpHeaders(headers, body));
  KivBasString json;
  KIV_TRY(SetupJsonToText(body, json));
  return context_.GetProductApiManager()->SetProductParam(kParamHttpHeader, json, product_);
}
