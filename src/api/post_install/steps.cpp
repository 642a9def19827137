#include "api/post_install/steps.h"

#include "api/json/body.h"

namespace {

constexpr int32_t kLastState = 2;

constexpr KivJsonObject kStepMembers{
    KivJsonTextMember{L"package_id"}, KivJsonTextMember{L"download_id"},
    KivJsonTextMember{L"params"},     KivJsonTextMember{L"url"},
    KivJsonTextMember{L"context"},    KivJsonMember<KivJsonTruncated<kLastState>>{L"state"}};

struct StepForm {
  static KivBasResult Write(const KivSetupPostInstallStep& step, KivBasVariant& value) {
    return kStepMembers.Build(value, step.package_id, step.download_id, step.params, step.url, step.context,
                              step.state);
  }
  static KivBasResult Read(const KivBasVariant& value, KivSetupPostInstallStep& step) {
    return kStepMembers.Read(value, step.package_id, step.download_id, step.params, step.url, step.context, step.state);
  }
};

constexpr KivJsonBody kDocument{KivJsonListMember<StepForm>{L"post_install_steps"}};

}  // namespace

KivBasResult KivSetupPostInstallStep::Assign(const KivSetupPostInstallStep& other) {
  KIV_TRY(package_id.Assign(other.package_id));
  KIV_TRY(download_id.Assign(other.download_id));
  KIV_TRY(params.Assign(other.params));
  KIV_TRY(url.Assign(other.url));
  KIV_TRY(context.Assign(other.context));
  state = other.state;
  return BAS_OK;
}

KivBasResult SetupJsonWritePostInstallSteps(const KivSetupPostInstallStepList& steps, KivBasStringBuffer json) {
  return kDocument.Write(json, steps);
}

KivBasResult SetupJsonReadPostInstallSteps(KivBasStringView json, KivSetupPostInstallStepList& steps) {
  steps.Clear();
  const KivBasResult result = kDocument.Read(json, steps);
  return Failed(result) && result != BAS_E_OUTOFMEMORY ? BAS_E_INVALID_DATA : result;
}
