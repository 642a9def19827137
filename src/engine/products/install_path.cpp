#include "engine/products/install_path.h"

#include "api/results.h"
#include "base/paths/path_checks.h"
#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"
#include "base/text/text_compare.h"
#include "engine/components/names.h"
#include "engine/products/control_characters.h"
#include "engine/regex/regex.h"
#include "system/devices/unc_path.h"
#include "system/devices/volume.h"
#include "system/files/checked_folder.h"
#include "system/files/directory_enumerator.h"
#include "system/files/protected_folders.h"

namespace {

constexpr size_t kLongestPath = 200;

// A root or a first name, any number of folders, and a last name that may be empty.
constexpr KivBasStringView kPathPattern =
    LR"((?:(?:(?:[\-]?\b[a-z]:|\\\\[a-z0-9_.$]+)\\|)"
    LR"(\\?[^\\/:*?"<>|\r\n]+\\?))"
    LR"((?:[^\\/:*?"<>|\r\n]+\\)*)"
    LR"([^\\/:*?"<>|\r\n]*))";

// "C:" and "C:x" are relative to a current folder, which differs between the engine and the worker.
bool IsDriveRoot(KivBasStringView root) { return root.Length() == 3 && root[1] == L':'; }

KivBasResult CheckDrive(KivBasStringView path) {
  const KivBasStringView root = KivBasPathRootOf(path);
  if (!IsDriveRoot(root) || SetupIsUncPath(path)) return KIV_E_SETUP_PATH_NOT_LOCAL;
  KivBasVolumeInfo volume;
  KIV_TRY(volume.Open(root));
  return volume.drive_type() == KivBasDriveType::kFixed ? BAS_OK : KIV_E_SETUP_PATH_NOT_LOCAL;
}

KivBasResult CheckForm(KivBasStringView path) {
  KivSetupRegex form;
  KIV_TRY(form.Compile(kPathPattern));
  KivSetupRegexMatch match;
  KIV_TRY(form.Search(path, 0, match));
  return match.whole.matched ? BAS_OK : KIV_E_SETUP_PATH_INVALID;
}

// A folder on the way that another user may rename or delete, or make a link of once it is empty, would let that user
// lead the worker's writes elsewhere; the worker walks the way in the same manner before it writes there.
KivBasResult CheckFoldersOnTheWay(KivBasStringView path) {
  bool unmovable = false;
  return Succeeded(KivBasJudgeWayToFolder(path, unmovable)) && unmovable ? BAS_OK : KIV_E_SETUP_PATH_INVALID;
}

bool Holds(KivBasStringView folder, KivBasStringView pattern) {
  KivBasDirectoryEnumerator entries;
  return Succeeded(entries.Open(folder, pattern, KivBasEntryFilter::kChildren)) && entries.HasCurrent();
}

}  // namespace

KivBasResult SetupValidateInstallPath(KivBasStringView path) {
  if (path.IsEmpty()) return KIV_E_SETUP_PATH_INVALID;
  KIV_TRY(CheckDrive(path));
  if (KivBasPathHasDotComponent(path) || KivBasPathHasTrimmedComponent(path) || !path.IsValidFilePath() ||
      SetupHasControlCharacter(path)) {
    return KIV_E_SETUP_PATH_INVALID;
  }
  // The setup's own data and the machine id's store lie there, and a product's folder would be its own repair copy.
  if (KivBasLiesInProtectedFolder(path)) return KIV_E_SETUP_PATH_INVALID;
  if (path.Length() > kLongestPath) return KIV_E_SETUP_PATH_TOO_LONG;
  KIV_TRY(CheckForm(path));
  return CheckFoldersOnTheWay(path);
}

KivBasResult SetupCheckSetupFolderIsOurs(KivBasStringView base_folder) {
  KivBasString folder;
  KIV_TRY(KivBasPathCombine(base_folder, kInstalledSetupFolder, folder));
  if (!Holds(folder, {}) || Holds(folder, L"package_bck.cfg")) return BAS_OK;
  // A run that was killed leaves some of the setup's files. With a package.cfg they are somebody's copy of a package.
  const bool left_over = (Holds(folder, L"kiv*.exe") || Holds(folder, L"kiv*.dll")) && !Holds(folder, L"package.cfg");
  return left_over ? BAS_OK : KIV_E_SETUP_PATH_INVALID;
}

bool SetupIsUncPathText(KivBasStringView path) {
  return path.StartsWith(LR"(\\?)") ? KivBasStartsWithNoCase(path, LR"(\\?\UNC\)") : path.StartsWith(LR"(\\)");
}

bool SetupIsUncPath(KivBasStringView path) {
  KivBasString resolved;
  return SetupIsUncPathText(path) || (Succeeded(KivBasResolveUncPath(path, resolved)) && SetupIsUncPathText(resolved));
}
