#include "engine/products/install_path.h"

#include "api/results.h"
#include "base/paths/path_checks.h"
#include "base/paths/path_parts.h"
#include "base/text/text_compare.h"
#include "engine/products/control_characters.h"
#include "engine/regex/regex.h"
#include "system/devices/unc_path.h"
#include "system/devices/volume.h"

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

}  // namespace

KivBasResult SetupValidateInstallPath(KivBasStringView path) {
  if (path.IsEmpty()) return KIV_E_SETUP_PATH_INVALID;
  KIV_TRY(CheckDrive(path));
  if (KivBasPathHasDotComponent(path) || !path.IsValidFilePath() || SetupHasControlCharacter(path)) {
    return KIV_E_SETUP_PATH_INVALID;
  }
  if (path.Length() > kLongestPath) return KIV_E_SETUP_PATH_TOO_LONG;
  return CheckForm(path);
}

bool SetupIsUncPathText(KivBasStringView path) {
  return path.StartsWith(LR"(\\?)") ? KivBasStartsWithNoCase(path, LR"(\\?\UNC\)") : path.StartsWith(LR"(\\)");
}

bool SetupIsUncPath(KivBasStringView path) {
  KivBasString resolved;
  return SetupIsUncPathText(path) || (Succeeded(KivBasResolveUncPath(path, resolved)) && SetupIsUncPathText(resolved));
}
