#include "api/post_install/organizer.h"

#include "api/setup_storage.h"
#include "base/containers/tree.h"
#include "log/trace_failure.h"

namespace {

constexpr KivBasStringView kValueName = L"post_install_steps";

// KIV_S_STORAGE_NO_NODE when nothing was ever stored.
KivBasResult Open(KivFmwSetupStorage& storage) {
  KivBasRefPtr<KivBasModuleService> modules;
  KIV_TRY(KivBasCreateModuleService(modules));
  KIV_TRY(storage.LoadModule(std::move(modules)));
  return storage.OpenNode();
}

}  // namespace

KivBasResult KivSetupPostInstallOrganizer::AddSteps(const KivSetupPostInstallStepList& steps) {
  return AddNewSteps(steps, steps_);
}

KivBasResult KivSetupPostInstallOrganizer::BuildMergedText(KivBasStringBuffer text, bool& changed) const {
  changed = false;
  KivSetupPostInstallStepList merged;
  KIV_TRY(Load(merged));
  const size_t stored_count = merged.Size();
  KIV_TRY(AddNewSteps(steps_, merged));
  changed = merged.Size() != stored_count;
  KIV_TRY_TRACED(logger_, SetupJsonWritePostInstallSteps(merged, text));
  return BAS_OK;
}

KivBasResult KivSetupPostInstallOrganizer::Load(KivSetupPostInstallStepList& steps) const {
  KivFmwSetupStorage storage;
  KivBasString text;
  KivBasResult read = Open(storage);
  if (Succeeded(read) && read != KIV_S_STORAGE_NO_NODE) read = storage.node().ReadString(kValueName, text);
  if (read == KIV_S_STORAGE_NO_NODE || read == KIV_E_STORAGE_NO_VALUE) {
    steps.Clear();
    return BAS_OK;
  }
  KIV_TRY_TRACED(logger_, read);
  KIV_TRY_TRACED(logger_, SetupJsonReadPostInstallSteps(text, steps));
  KIV_TRACE_DEBUG(logger_, steps.Size());
  return BAS_OK;
}

KivBasResult KivSetupPostInstallOrganizer::Save(KivBasStringView text, bool effective_now) const {
  KivFmwSetupStorage storage;
  KIV_TRY_TRACED(logger_, Open(storage));
  KIV_TRY_TRACED(logger_, storage.node().SetEffectiveNow(effective_now));
  KIV_TRY_TRACED(logger_, storage.node().WriteString(kValueName, text));
  KIV_TRACE_DEBUG(logger_, effective_now);
  return BAS_OK;
}

KivBasResult KivSetupPostInstallOrganizer::AddNewSteps(const KivSetupPostInstallStepList& steps,
                                                       KivSetupPostInstallStepList& target) const {
  KivBasStringSet packages;
  for (const KivSetupPostInstallStep& present : target)
    KIV_TRY_TRACED(logger_, packages.Insert(present.package_id.View()), present.package_id);
  for (const KivSetupPostInstallStep& step : steps) {
    if (packages.Contains(step.package_id)) {
      KIV_TRACE_INFO(logger_, step.package_id);
      continue;
    }
    KIV_TRY_TRACED(logger_, packages.Insert(step.package_id.View()), step.package_id);
    KIV_TRY_TRACED(logger_, target.PushBack(step), step.package_id);
  }
  return BAS_OK;
}
