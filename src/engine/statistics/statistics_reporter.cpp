#include "engine/statistics/statistics_reporter.h"

#include "base/object/scope_guard.h"
#include "engine/components/version_data.h"
#include "engine/products/product_manager.h"
#include "engine/resource_holder.h"
#include "engine/statistics/log_collector.h"
#include "engine/statistics/signed_form.h"
#include "engine/variables.h"
#include "log/trace_failure.h"
#include "net/machineid/service.h"
#include "net/report/os_code.h"
#include "services/log_mover.h"
#include "settings.h"
#include "system/files/delete.h"

namespace {

constexpr KivBasStringView kFormVersion = L"2";
constexpr KivBasStringView kHost = kSettingStatisticsHost;

// What the answer to a report may ask for.
enum Action : int32_t { kSendSetupLogs = 1, kSendAllLogs = 2 };

// Indexed by KivSetupMode.
constexpr KivBasStringView kModeLetters = L"XUIRP";

// The first two numbers and the last.
KivBasResult NormaliseVersion(KivBasStringView version, KivBasString& normal) {
  constexpr size_t kPartCount = 3;
  KivBasStringVector parts;
  KIV_TRY(KivBasSplitText(version, L".", KivBasSplit::kDropEmpty, parts));
  if (parts.Size() < kPartCount) KIV_TRY(parts.Resize(kPartCount));
  return normal.Concat(parts[0], L'.', parts[1], L'.', parts.Back());
}

template <typename... Values>
KivBasResult AppendItem(KivBasString& list, KivBasStringView format, const Values&... values) {
  if (!list.IsEmpty()) KIV_TRY(list.Append(L'|'));
  return list.AppendFormat(format, values...);
}

}  // namespace

KivSetupStatisticsReporter::KivSetupStatisticsReporter(KivSetupResourceHolder& context)
    : context_(KivBasShare(&context)) {
  context_->SetStatisticsReporter(this);
}

KivSetupStatisticsReporter::~KivSetupStatisticsReporter() { context_->ClearStatisticsReporter(); }

KivBasResult KivSetupStatisticsReporter::SetProductVersion(KivBasStringView product, KivBasStringView version) {
  KIV_TRACE_DEBUG(logger_, product, version);
  KIV_TRY_TRACED(logger_, product.IsEmpty() || version.IsEmpty() ? BAS_E_INVALIDARG : BAS_OK, product, version);
  if (installed_versions_.Contains(product)) return BAS_OK;
  KivBasString normal;
  KIV_TRY(NormaliseVersion(version, normal));
  return installed_versions_.Insert(product, std::move(normal));
}

KivBasResult KivSetupStatisticsReporter::SetSelection(const KivBasStringVector& products, KivSetupMode mode) {
  KIV_TRACE_DEBUG(logger_, static_cast<uint32_t>(mode));
  KIV_TRY_TRACED(logger_, products.Contains(KivBasStringView()) ? BAS_E_INVALIDARG : BAS_OK);
  KIV_TRY_TRACED(logger_, selected_products_.Assign(products));
  mode_ = mode;
  return BAS_OK;
}

KivBasResult KivSetupStatisticsReporter::SetProductResult(KivBasStringView product, KivBasResult result) {
  KIV_TRACE_DEBUG(logger_, product, result);
  KIV_TRY_TRACED(logger_, product.IsEmpty() ? BAS_E_INVALIDARG : BAS_OK);
  KIV_TRY_TRACED(logger_, product_results_.Insert(product, result), product);
  return BAS_OK;
}

KivBasResult KivSetupStatisticsReporter::Report(KivBasResult code) {
  KIV_TRACE_DEBUG(logger_, code);
  if (kHost.IsEmpty()) return BAS_OK;
  if (mode_ == KivSetupMode::kUpdate && Succeeded(code)) {
    KIV_TRACE_INFO(logger_, code);
    return BAS_OK;
  }

  KivBasString machine_id, text;
  KIV_TRY_TRACED(logger_, KivFmwMachineIdService(KivFmwMachineIdMode::kRead).GetMachineId(machine_id));
  KivSetupSignedForm form(logger_, KivSetupSignedForm::kSignEncodedFields);
  KIV_TRY(AddSetupFacts(form, machine_id));
  KIV_TRY(AddProductFacts(form));
  KIV_TRY(text.Format(L"0x%08x", code));
  KIV_TRY(form.Add({{L"ec", text}, {L"rtype", L"1"}}));
  KIV_TRY(form.Sign());
  KIV_TRY(text.Concat(L"http://", kHost, L"/s.aspx"));
  KIV_TRY(form.query().Send(text, KivFmwHttpLimitsFor(KivFmwHttpPurpose::kStatistics)));

  const KivSetupHttpQueryReply& reply = form.query().GetReply();
  return reply.action == kSendSetupLogs || reply.action == kSendAllLogs ? UploadLogs(reply, machine_id) : BAS_OK;
}

KivBasResult KivSetupStatisticsReporter::AddSetupFacts(KivSetupSignedForm& form, KivBasStringView machine_id) const {
  KivBasString os, package, version;
  KIV_TRY_TRACED(logger_, KivSetupOsVersionCode().GetOsCode(os));
  if (const KivBasResult found = context_->GetVariables()->GetString(svPkgParam, package); Failed(found)) {
    KIV_TRACE_INFO(logger_, found);
    KIV_TRY(package.Assign(kDefaultPackageParameter));
  }
  uint64_t packed = 0;
  KIV_TRY_TRACED(logger_, context_->GetProductManager()->GetSetupBuild(packed));
  const KivSetupVersion parts = KivSetupVersion::Unpack(packed);
  KIV_TRY(version.Format(L"%u.%u.%u", parts.major, parts.minor, parts.build));

  const size_t mode = mode_ <= KivSetupMode::kUpdate ? static_cast<size_t>(mode_) : 0;
  if (mode == 0) KIV_TRACE_WARN(logger_, static_cast<uint32_t>(mode_));
  return form.Add({{L"v", kFormVersion},
                   {L"os", os},
                   {L"mid", machine_id},
                   {L"pkg", package},
                   {L"pkp", kDefaultPackageParameter},
                   {L"sver", version},
                   {L"smode", kModeLetters.Mid(mode, 1)}});
}

KivBasResult KivSetupStatisticsReporter::AddProductFacts(KivSetupSignedForm& form) const {
  KivBasString selected, installed, succeeded, failed;
  for (const KivBasString& product : selected_products_) KIV_TRY(AppendItem(selected, L"%s", product));
  for (const auto& [product, version] : installed_versions_) KIV_TRY(AppendItem(installed, L"%s:%s", product, version));
  for (const auto& [product, result] : product_results_)
    KIV_TRY(Failed(result) ? AppendItem(failed, L"%s:0x%08x", product, result) : AppendItem(succeeded, L"%s", product));
  return form.Add({{L"psel", selected}, {L"pinst", installed}, {L"pok", succeeded}, {L"pfail", failed}});
}

KivBasResult KivSetupStatisticsReporter::UploadLogs(const KivSetupHttpQueryReply& request,
                                                    KivBasStringView machine_id) const {
  KivSetupSignedForm form(logger_, KivSetupSignedForm::kSignRawFields);
  KIV_TRY(form.Add({{L"v", kFormVersion}, {L"mid", machine_id}}));
  if (!request.id.IsEmpty()) KIV_TRY(form.Add({{L"id", request.id}}));
  KIV_TRY(form.Add({{L"ft", L"cab"}}));
  KIV_TRY(form.Sign());

  KivBasString cabinet, url;
  const uint32_t selection = request.action == kSendSetupLogs ? kSelectSetupLogs : UINT32_MAX;
  KIV_TRY_TRACED(logger_, KivSetupLogCollector(*context_).Collect(selection, cabinet));
  const KivBasScopeGuard remove([&] { KIV_TRACE_IF_FAILED(logger_, kInfo, KivBasDeleteFile(cabinet), cabinet); });
  KIV_TRY(form.query().AddFile(L"logfile", cabinet));
  KIV_TRY(request.url.IsEmpty() ? url.Concat(L"http://", kHost, L"/sls.aspx") : url.Assign(request.url));
  return form.query().Send(url, KivFmwHttpLimitsFor(KivFmwHttpPurpose::kLogUpload));
}
