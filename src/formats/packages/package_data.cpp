#include "formats/packages/package_data.h"

#include "base/encoding/base64.h"
#include "base/paths/path_checks.h"
#include "log/url_secrets.h"
#include "settings.h"

namespace {

enum Field { kFileName, kParameters, kBaseUrl, kProgressName, kReportName, kFieldCount };

}  // namespace

KivBasResult KivSetupParsePackageData(KivBasStringView text, KivNamedLogger logger, KivSetupPackageData& package) {
  KivBasByteVector bytes;
  if (const KivBasResult result = KivBasBase64Decode(text, bytes); Failed(result)) {
    KIV_TRACE_ERROR(logger, result);
    return result;
  }
  KivBasString decoded;
  KIV_TRY(decoded.AssignUtf8(KivBasByteView(bytes).AsText()));
  KivBasStringVector fields;
  KIV_TRY(decoded.Split(L"|", KivBasSplit::kKeepAll, fields));
  if (fields.Size() != kFieldCount || !KivBasIsSafeRelativeName(fields[kFileName])) {
    KIV_TRACE_ERROR(logger, BAS_E_INVALID_DATA, KivLogUrl(decoded));
    return BAS_E_INVALID_DATA;
  }

  KIV_TRY(fields[kParameters].Insert(0, L" "));
  if (fields[kBaseUrl].IsEmpty()) KIV_TRY(fields[kBaseUrl].Concat(L"http://", kSettingPackageHost, L"/download/"));
  package = {std::move(fields[kFileName]), std::move(fields[kParameters]), std::move(fields[kBaseUrl]),
             std::move(fields[kProgressName]), std::move(fields[kReportName])};
  return BAS_OK;
}
