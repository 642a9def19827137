#include "engine/components/version_data.h"

#include "engine/components/file_version_reader.h"
#include "engine/components/names.h"
#include "log/trace_failure.h"
#include "system/process/module_lookup.h"

KivBasResult KivSetupVersionData::GetVersion(KivSetupVersion& version) {
  uint64_t packed = 0;
  KIV_TRY(GetPackedVersion(packed));
  version = KivSetupVersion::Unpack(packed);
  return BAS_OK;
}

KivBasResult KivSetupVersionData::GetPackedVersion(uint64_t& version) {
  KivBasStringVector names;
  KIV_TRY_TRACED(logger_, components_->ListComponents(names));
  uint32_t highest = 0;
  for (const KivBasString& name : names) {
    uint32_t build = 0;
    if (!SetupIsProductComponent(name)) KIV_TRACE_IF_FAILED(logger_, kWarn, components_->GetBuild(name, build), name);
    if (build > highest) highest = build;
  }
  version = names.IsEmpty() ? EngineFileVersion() : KivSetupVersion{.build = highest}.Pack();
  KIV_TRACE_DEBUG(logger_, version);
  return BAS_OK;
}

uint64_t KivSetupVersionData::EngineFileVersion() const {
  KivBasString path;
  if (Failed(KivBasGetCallerModulePath(path))) return KivSetupVersion{}.Pack();
  uint64_t version = 0;
  return Succeeded(KivSetupFileVersionReader(logger_).GetFileVersion64(path, version)) ? version : 0;
}
