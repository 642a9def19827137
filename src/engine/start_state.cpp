#include "engine/start_state.h"

#include "api/setup_key.h"
#include "api/temp_folder.h"
#include "base/native/ntdll.h"
#include "base/paths/path_combine.h"
#include "engine/variables.h"
#include "log/trace_failure.h"
#include "system/files/delete.h"
#include "system/files/write_without_links.h"
#include "system/folders/known_folders.h"
#include "system/process/module_lookup.h"

namespace {

constexpr KivBasStringView kRestartMarkerName = L"KivSetup_4FB6F1D9-7DE3-4E95-A226-42E1711E3F86.dat";

HMODULE ProgramModule() { return static_cast<HMODULE>(BasCurrentPeb()->ImageBaseAddress); }

KivBasResult SetInstallBase(KivSetupVariables& variables, KivNamedLogger logger) {
  KivBasString folder;
  const bool installed = Succeeded(SetupReadInstalledValue(kSetupValueInstallBasePath, folder));
  if (!installed) {
    KIV_TRY(KivBasGetKnownFolder(KivBasFolderId::kProgramFiles, folder));
    KIV_TRY(KivBasPathAppendComponent(L"KIV", folder));
  }
  KIV_TRACE_INFO(logger, folder, installed);
  KIV_TRY(variables.SetString(svInstallBaseDir, folder));
  return variables.SetBool(svInstBaseDirLock, installed);
}

KivBasResult SetStartFolder(KivSetupVariables& variables) {
  KivBasString folder;
  KIV_TRY(SetupGetProgramFolder(folder));
  return variables.SetString(svInstallerStartDir, folder);
}

KivBasResult MakeTempDirectories(KivSetupVariables& variables) {
  KivBasString base;
  KIV_TRY(KivSetupGetTempFolder(base));
  KIV_TRY(variables.SetString(svTempBaseDir, base));
  for (const auto& [variable, name] : {std::pair{svTempDownloadDir, L"download"}, {svTempUnpackDir, L"install"}}) {
    KivBasString folder;
    KIV_TRY(KivBasPathJoin({base, name}, folder));
    // The folder's name is fixed, and another program may have made it first.
    KIV_TRY(KivBasEnsureDirectoryWithoutLinks(folder));
    KIV_TRY(variables.SetString(variable, folder));
  }
  return BAS_OK;
}

}  // namespace

KivBasResult SetupApiSetInitialVariables(KivSetupVariables& variables, KivNamedLogger logger) {
  KIV_TRACE_IF_FAILED(logger, kError, SetInstallBase(variables, logger));
  KIV_TRACE_IF_FAILED(logger, kError, variables.SetBool(svMode, true));
  KIV_TRACE_IF_FAILED(logger, kError, variables.SetString(svCommandLine, L""));
  KIV_TRACE_IF_FAILED(logger, kError, SetStartFolder(variables));
  KIV_TRY(variables.SetBool(svCanceled, false));
  return MakeTempDirectories(variables);
}

KivBasResult SetupApiGetBackupPackageCfgPath(KivSetupVariables& variables, KivBasStringBuffer path) {
  KIV_TRY(KivBasGetKnownFolder(KivBasFolderId::kCommonAppData, path));
  KIV_TRY(KivBasPathAppendComponent(L"Kiv\\Setup", path));
  KIV_TRY(variables.SetString(svProductBackupDir, path.View()));
  return KivBasPathAppendComponent(L"package_bck.cfg", path);
}

KivBasResult SetupApiGetTempPackageCfgPath(KivSetupVariables& variables, KivBasStringBuffer path) {
  return variables.GetPath(svTempUnpackDir, L"package_tmp.cfg", path);
}

KivBasResult SetupBuildBackupDataPath(KivSetupVariables& variables, KivBasStringBuffer path) {
  return variables.GetPath(svProductBackupDir, kRestartMarkerName, path);
}

KivBasResult SetupGetProgramPath(KivBasString& path) { return KivBasGetModulePath(ProgramModule(), path); }

KivBasResult SetupGetProgramFolder(KivBasString& folder) { return KivBasGetModuleDirectory(ProgramModule(), folder); }

KivBasResult SetupApiCleanupTempBase(KivSetupVariables& variables) {
  for (const KivBasStringView reason_to_keep : {svbConcurrentSetupRun, svSystemRestartMode, svSelfUpdate}) {
    if (variables.IsSet(reason_to_keep)) return BAS_OK;
  }
  KivBasString base;
  KIV_TRY(variables.GetString(svTempBaseDir, base));
  return base.IsEmpty() ? BAS_OK : KivBasDeleteDirectoryTree(base, KivBasRecursive::kYes);
}
