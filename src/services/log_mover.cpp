#include "services/log_mover.h"

#include "formats/packages/cabinet_writer.h"
#include "log/deliverable.h"
#include "log/trace_failure.h"
#include "system/files/directory_enumerator.h"
#include "system/files/wow64_redirection.h"
#include "system/folders/all_profiles.h"

namespace {

constexpr KivBasStringView kProductLogFolder = L"log";
constexpr KivBasStringView kProductFamily = L"Kiv2014";
constexpr KivBasStringView kProductVersion = L"2014";

KivBasResult AddFile(KivBasStringView path, KivCabinetWriter& writer) {
  KivBasString name;
  KIV_TRY(name.Assign(path));
  KIV_TRY(name.ReplaceAll(L":", L""));
  return writer.AddFile(path, name);
}

}  // namespace

KivBasResult KivSetupLogMover::Collect(uint32_t selection, KivBasStringView cabinet_path) const {
  KivBasWow64FsRedirection redirection;
  if (redirection.IsActive()) KIV_TRACE_IF_FAILED(logger_, kWarn, redirection.Disable());

  KivBasStringVector folders;
  if (selection & kSelectSetupLogs) KIV_TRY_TRACED(logger_, AddSetupLogFolders(folders));
  if (selection & kSelectProductLogs) KIV_TRY_TRACED(logger_, AddProductLogFolders(folders));

  KivBasRefPtr<KivCabinetWriter> writer;
  KIV_TRY(CreateCabinetWriter(logger_, writer));
  for (const KivBasString& folder : folders) AddFolder(folder, *writer);
  KIV_TRY_TRACED(logger_, writer->Build(cabinet_path), cabinet_path);
  return BAS_OK;
}

KivBasResult KivSetupLogMover::AddSetupLogFolders(KivBasStringVector& folders) const {
  return KivBasCollectFolderInAllProfiles(kLogSetupFolderName, {}, kProductVersion, folders);
}

KivBasResult KivSetupLogMover::AddProductLogFolders(KivBasStringVector& folders) const {
  return KivBasCollectFolderInAllProfiles(kProductLogFolder, kProductFamily, kProductVersion, folders);
}

void KivSetupLogMover::AddFolder(KivBasStringView folder, KivCabinetWriter& writer) const {
  const auto add = [&](const KivBasDirectoryEntry& entry) {
    KivBasString path;
    KIV_TRY(entry.GetFullPath(path));
    if (entry.GetAttributes().IsDirectory()) {
      AddFolder(path, writer);
    } else {
      KIV_TRACE_IF_FAILED(logger_, kError, AddFile(path, writer), path);
    }
    return BAS_OK;
  };
  for (const KivBasEntryFilter kind : {KivBasEntryFilter::kDirectories, KivBasEntryFilter::kFiles})
    KIV_TRACE_IF_FAILED(logger_, kError, KivBasForEachDirectoryEntry(folder, {}, kind, add), folder);
}
