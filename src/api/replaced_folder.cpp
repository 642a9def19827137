#include "api/replaced_folder.h"

#include "api/setup_key.h"
#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"
#include "base/text/text_compare.h"
#include "modules/class_ids.h"
#include "system/files/attributes.h"
#include "system/files/directory_enumerator.h"

namespace {

bool Exists(KivBasStringView folder, KivBasStringView name) {
  KivBasString path;
  return Succeeded(KivBasPathCombine(folder, name, path)) && Succeeded(KivBasFileExists(path));
}

// One that cannot be listed, as one that is not there, holds none.
bool HoldsAFile(KivBasStringView folder) {
  KivBasDirectoryEnumerator files;
  return Succeeded(files.Open(folder, {}, KivBasEntryFilter::kFiles)) && files.HasCurrent();
}

}  // namespace

KivBasResult SetupNameFoldersBeside(KivBasStringView folder, KivBasString& staged, KivBasString& saved) {
  folder = folder.TrimmedRight(L"\\");
  KIV_TRY(staged.Concat(folder, kStagedSuffix));
  return saved.Concat(folder, kSavedSuffix);
}

KivBasResult SetupFindEngineFolder(KivBasStringView program_path, KivBasString& folder) {
  KivBasStringView own, name;
  KIV_TRY(KivBasPathParentView(program_path, own, name));
  // Only the installed setup's folder is replaced so, and only administrators may make folders beside it.
  KivBasString installed;
  if (Failed(SetupReadInstalledValue(kSetupValueExePath, installed)) || !KivBasEqualsNoCase(installed, program_path))
    return folder.Assign(own);
  KivBasString staged, saved, engine;
  KIV_TRY(SetupNameFoldersBeside(own, staged, saved));
  KIV_TRY(engine.Concat(kEngineModuleName, L".dll"));
  // The new files leave the folder beside one by one, and the last of them at the point of no return (the engine's
  // KivSetupCopySwap::Forward). Until then the program is of the build that the settle goes back to, or of both where
  // the replacement does not bring it.
  const bool moved_aside = HoldsAFile(staged) && Exists(saved, engine);
  return folder.Assign(moved_aside ? saved.View() : own);
}

KivBasResult SetupFindSettledEngineFolder(KivBasStringView engine_folder, KivBasString& folder) {
  folder.Clear();
  KivBasString installed;
  if (Failed(SetupReadInstalledValue(kSetupValueExePath, installed))) return BAS_OK;
  KivBasStringView setup_folder, program;
  KIV_TRY(KivBasPathParentView(installed, setup_folder, program));
  KivBasString staged, saved;
  KIV_TRY(SetupNameFoldersBeside(setup_folder, staged, saved));
  engine_folder = engine_folder.TrimmedRight(L"\\");
  if (!KivBasEqualsNoCase(engine_folder, staged) && !KivBasEqualsNoCase(engine_folder, saved)) return BAS_OK;
  return folder.Assign(setup_folder);
}
