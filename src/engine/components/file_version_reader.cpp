#include "engine/components/file_version_reader.h"

#include "formats/trust/pe/version_resource.h"
#include "log/trace_failure.h"

KivBasResult KivSetupFileVersionReader::GetFileVersion(KivBasStringView path, uint16_t& major, uint16_t& minor,
                                                       uint16_t& revision) {
  KivFmwFileVersion version;
  KIV_TRY_TRACED(logger_, KivFmwGetFileVersion(path, version), path);
  major = version.major;
  minor = version.minor;
  revision = version.revision;
  return BAS_OK;
}

KivBasResult KivSetupFileVersionReader::GetFileVersion64(KivBasStringView path, uint64_t& version) {
  KIV_TRY_TRACED(logger_, KivFmwGetFileVersion64(path, version), path);
  return BAS_OK;
}
