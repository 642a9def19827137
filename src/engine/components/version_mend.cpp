#include "engine/components/version_mend.h"

#include "api/setup_key.h"
#include "base/paths/path_combine.h"
#include "engine/components/names.h"
#include "engine/components/replacement_journal.h"
#include "engine/components/version_data.h"
#include "engine/resource_holder.h"
#include "log/trace_failure.h"

namespace {

// The setup's Version follows its components' highest build, as the setup computes its own.
KivBasResult RecordedSetupVersion(const KivSetupPackageCfgReader& record, KivBasString& version) {
  KivBasStringMap<uint32_t> builds;
  if (Failed(record.GetComponents({}, builds))) return version.Assign(L"");
  uint32_t highest = 0;
  for (const auto& [component, build] : builds) {
    if (!SetupIsProductComponent(component) && build > highest) highest = build;
  }
  if (highest == 0) return version.Assign(L"");
  return version.Format(L"%llu", KivSetupVersion{.build = highest}.Pack());
}

}  // namespace

KivBasResult SetupSaveVersion(KivSetupResourceHolder& context, KivNamedLogger logger, KivSetupWorkerFileProxy& worker,
                              KivBasStringView version, bool flushes) {
  KivBasStringVector keys;
  if (!version.IsEmpty()) {
    KivBasString path;
    KIV_TRY(KivBasPathJoin({kSetupKeyPath, kSetupValueVersion}, path));
    KivSetupWorkerRequestProxy registry(logger, context.GetMessageRouter());
    KIV_TRY_TRACED(logger, registry.SetRegistryValue(HKEY_LOCAL_MACHINE, path, version), version);
    KIV_TRY(keys.PushBack(kSetupKeyPath));
  }
  return flushes ? SetupFlushBackupFolder(context, logger, worker, keys) : BAS_OK;
}

KivBasResult SetupFindVersionToMend(KivSetupResourceHolder& context, KivNamedLogger logger, KivBasString& version) {
  version.Clear();
  KivBasString installed, recorded;
  if (Failed(SetupReadInstalledValue(kSetupValueVersion, installed))) return BAS_OK;
  KIV_TRY(RecordedSetupVersion(*context.GetBackupPackageCfgReader(), recorded));
  if (recorded.IsEmpty() || recorded == installed) return BAS_OK;
  KIV_TRACE_WARN(logger, installed, recorded);
  version = std::move(recorded);
  return BAS_OK;
}

KivBasResult SetupMendVersion(KivSetupResourceHolder& context, KivNamedLogger logger, KivBasStringView version) {
  KivSetupWorkerFileProxy worker(logger, context.GetMessageRouter());
  return SetupSaveVersion(context, logger, worker, version);
}
