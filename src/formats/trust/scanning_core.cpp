#include "formats/trust/scanning_core.h"

#include <utility>

#include "base/paths/path_combine.h"
#include "system/folders/product_directory.h"

KivBasResult KivFmwScanningCoreApi::Load() {
  if (instance_) return BAS_OK;
  const KivBasResult result = LoadAndCreateInstance();
  if (Failed(result)) Reset();
  return result;
}

void KivFmwScanningCoreApi::Reset() {
  if (KivFmwCoreInstance* const instance = std::exchange(instance_, nullptr)) instance->operations->release(instance);
  get_instance_ = nullptr;
  set_binary_path_ = nullptr;
  (void)Unload();
}

KivBasResult KivFmwScanningCoreApi::CheckCertificate(const uint8_t* sha256) {
  using Record = KivFmwCoreCertificateRecord;
  Record* record = nullptr;
  const KivBasResult found = instance_->operations->find_certificate(instance_, sha256, &record);
  const bool vouched_for = Succeeded(found) && record && (record->flags & Record::kRequiredFlag) &&
                           !(record->flags & Record::kForbiddenFlag) && (record->traits & Record::kRequiredTrait);
  if (record) instance_->operations->release_certificate(instance_, &record);
  KIV_TRY(found);
  return vouched_for ? BAS_OK : BAS_E_INVALID_DATA;
}

KivBasResult KivFmwScanningCoreApi::OnLoaded() {
  void (*never_called)() = nullptr;
  KIV_TRY(GetProcAddress("QuarnelGetInstance_V2", get_instance_));
  KIV_TRY(GetProcAddress("QuarnelSetLogger", never_called));
  KIV_TRY(GetProcAddress("QuarnelSetBinaryPath", set_binary_path_));
  return GetProcAddress("QuarnelSetTempPath", never_called);
}

KivBasResult KivFmwScanningCoreApi::LoadAndCreateInstance() {
  KivBasString folder;
  KivBasString path;
  KIV_TRY(KivFmwGetProductDirectory(KivFmwProductDirectory::kProgram, {}, L"2014", {}, folder));
  KIV_TRY(KivBasPathJoin({folder, L"kivclitx.dll"}, path));
  KIV_TRY(KivFmwModuleLibrary::Load(path));
  KIV_TRY(set_binary_path_(folder.CStr()));
  KIV_TRY(get_instance_(&instance_, 0));
  return instance_ ? BAS_OK : BAS_E_NOT_AVAILABLE;
}
