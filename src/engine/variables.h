#pragma once

#include "api/modes.h"
#include "base/containers/tree.h"
#include "base/object/ref_ptr.h"
#include "base/sync/critical_section.h"

// Texts.
inline constexpr KivBasStringView svInstallBaseDir = L"svInstallBaseDir";
inline constexpr KivBasStringView svTempBaseDir = L"svTempBaseDir";
inline constexpr KivBasStringView svTempDownloadDir = L"svTempDownloadDir";
inline constexpr KivBasStringView svTempUnpackDir = L"svTempUnpackDir";
inline constexpr KivBasStringView svChromiumDir = L"svChromiumDir";
inline constexpr KivBasStringView svSetupUiDir = L"svSetupUiDir";
inline constexpr KivBasStringView svSetupWrkDir = L"svSetupWrkDir";
inline constexpr KivBasStringView svInstallerStartDir = L"svInstallerStartDir";
inline constexpr KivBasStringView svProductBackupDir = L"svProductBackupDir";
inline constexpr KivBasStringView svCommandLine = L"svCommandLine";
inline constexpr KivBasStringView svPkgParam = L"svPkgParam";
inline constexpr KivBasStringView svProductsCfgFN = L"svProductsCfgFN";

// Booleans. svMode is the online flag, true online and false offline; the setup's mode is svSetupMode.
inline constexpr KivBasStringView svMode = L"svMode";
inline constexpr KivBasStringView svBeta = L"svBeta";
inline constexpr KivBasStringView svCanceled = L"svCanceled";
inline constexpr KivBasStringView svInstBaseDirLock = L"svInstBaseDirLock";
inline constexpr KivBasStringView svSelfUpdate = L"svSelfUpdate";
inline constexpr KivBasStringView svbConcurrentSetupRun = L"svbConcurrentSetupRun";

// Numbers: svSetupMode is the KivSetupMode of this run (install, repair, update, removal), svSystemRestartMode a
// KivSetupRestartMode.
inline constexpr KivBasStringView svSetupMode = L"svSetupMode";
inline constexpr KivBasStringView svSystemRestartMode = L"svSystemRestartMode";

// The named values that all parts of one engine read and write, on any thread. Each is kept as text, and names are
// case-sensitive. A name without a value gives BAS_E_NOT_FOUND, and a failed read leaves its output alone.
class KivSetupVariables : public KivBasRefObject {
 public:
  KivBasResult Initialize() { return lock_.Initialize(); }

  virtual KivBasResult SetString(KivBasStringView name, KivBasStringView text);
  virtual KivBasResult SetBool(KivBasStringView name, bool flag);
  virtual KivBasResult SetUInt(KivBasStringView name, uint32_t number);

  virtual KivBasResult GetString(KivBasStringView name, KivBasStringBuffer text);
  // A text that is no number gives BAS_E_INVALIDARG. Every number but 0 is true.
  virtual KivBasResult GetBool(KivBasStringView name, bool& flag);
  virtual KivBasResult GetUInt(KivBasStringView name, uint32_t& number);

  virtual KivBasResult Remove(KivBasStringView name);

  // The folder that a variable names, with a name below it unless that is empty. An empty variable gives
  // BAS_E_INVALID_DATA, so that no path ever becomes relative.
  KivBasResult GetPath(KivBasStringView name, KivBasStringView below, KivBasStringBuffer path);
  // kNone while svSystemRestartMode is not set.
  KivSetupRestartMode GetRestartMode();

  // A flag that cannot be read counts as false.
  bool IsSet(KivBasStringView name) {
    bool flag = false;
    return Succeeded(GetBool(name, flag)) && flag;
  }

 private:
  KivBasTextMap values_;
  KivBasCriticalSection lock_;
};
