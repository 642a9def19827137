#include "engine/phases/prepare_ui.h"

#include "api/names.h"
#include "base/paths/path_combine.h"
#include "engine/components/names.h"
#include "formats/packages/cabinet_reader.h"
#include "system/files/attributes.h"
#include "system/files/write_without_links.h"

namespace {

KivBasResult ExtractMember(KivCabinetReader& cabinet, KivBasStringView name, KivBasStringView folder) {
  KivBasString path;
  KIV_TRY(KivBasPathCombine(folder, name, path));
  KivBasFileStream file;
  KIV_TRY(KivBasCreateForWritingWithoutLinks(path, KivBasFileShare::kRead, file));
  KIV_TRY(cabinet.ExtractToStream(name, file));
  return file.Close();
}

KivBasResult CabinetPath(KivBasStringView component_folder, KivBasString& path) {
  KIV_TRY(KivBasPathCombine(component_folder, kBrowserComponent, path));
  return path.Append(L".cab");
}

}  // namespace

KivBasResult KivSetupPrepareUi::Run() {
  AnnounceStart(kEventPrepareUiStarted);
  return Finish(kEventPrepareUiFinished, PrepareFiles());
}

KivBasResult KivSetupPrepareUi::PrepareFiles() {
  KivBasStringVector names;
  KIV_TRY(MakeList({kUiComponent, kBrowserComponent, kSecondUiComponent}, names));
  KIV_TRY(components_.UpdateComponents(names, kSetupProduct));

  KivBasString folder, unpack_folder;
  KIV_TRY(components_.GetComponentDirectory(kBrowserComponent, folder));
  KIV_TRY(variables().GetString(svTempUnpackDir, unpack_folder));
  const bool is_packed = Failed(CheckBrowserFiles(folder));
  if (is_packed) KIV_TRY(UnpackCabinet(folder, unpack_folder));
  KIV_TRY(variables().SetString(svChromiumDir, is_packed ? unpack_folder : folder));

  KIV_TRY(components_.GetComponentDirectory(kUiComponent, folder));
  KIV_TRY(variables().SetString(svSetupUiDir, folder));
  return BAS_OK;
}

KivBasResult KivSetupPrepareUi::CheckBrowserFiles(KivBasStringView folder) const {
  KivBasResult result = BAS_OK;
  for (const wchar_t* name : {L"libcef.dll", L"icudt.dll"}) {
    KivBasString path;
    KIV_TRY(KivBasPathCombine(folder, name, path));
    if (const KivBasResult exists = KivBasFileExists(path); Failed(exists)) {
      KIV_TRACE_INFO(logger_, exists, path);
      result = BAS_E_NOT_FOUND;
    }
  }
  return result;
}

KivBasResult KivSetupPrepareUi::UnpackCabinet(KivBasStringView component_folder, KivBasStringView target_folder) const {
  KivBasString path;
  if (const KivBasResult built = CabinetPath(component_folder, path); Failed(built)) {
    KIV_TRACE_ERROR(logger_, built, component_folder, kBrowserComponent);
    // A name that was only partly built could be another file's. The open of no name fails, and says why.
    path.Clear();
  }
  KivCabinetReader cabinet(logger_);
  KIV_TRY(cabinet.Open(path, KivCheckSetId::kNo));
  KivBasStringVector names;
  // Each member of a name that another one has before it would write that one's bytes again.
  KIV_TRY(cabinet.GetFileNames(names, KivCabinetNames::kFirstOfEach));
  for (const KivBasString& name : names) {
    if (IsCanceled()) return BAS_E_ABORTED;
    KIV_TRY_TRACED(logger_, ExtractMember(cabinet, name, target_folder), name);
  }
  return BAS_OK;
}
