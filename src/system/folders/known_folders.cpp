#include "system/folders/known_folders.h"

#include <algorithm>
#include <iterator>

#include "base/native/os_info.h"
#include "base/paths/path_parts.h"
#include "base/sync/spin_lock.h"
#include "system/devices/dos_path_mapper.h"
#include "system/folders/shell_folders.h"
#include "system/folders/user_folders.h"
#include "system/identity/variables.h"
#include "system/process/search_path.h"

namespace {

using enum KivBasFolderId;

constexpr size_t kFolderCount = static_cast<size_t>(kLocalAppData) + 1;
constexpr size_t kMaxFolderLength = MAX_PATH - 2;

// A folder of the machine is the same for every user, and what the elevated side writes and judges there is shared by
// all of them: it comes from the machine's values alone, never from the user's.
enum class Whose : bool { kUser, kMachine };

// The folders that are looked for again while they are missing.
struct ShellFolder {
  KivBasFolderId id;
  KivBasStringView value;
  Whose whose = Whose::kUser;
  KivBasStringView fallback_variable = {};
};

constexpr ShellFolder kShellFolders[] = {
    {kCommonStartup, L"Common Startup", Whose::kMachine},
    {kStartup, L"Startup"},
    {kCommonDocuments, L"Common Documents", Whose::kMachine},
    {kPersonal, L"Personal"},
    {kDesktop, L"Desktop"},
    {kCommonAppData, L"Common AppData", Whose::kMachine},
    {kAppData, kKivBasAppDataValue, Whose::kUser, L"APPDATA"},
    {kLocalAppData, kKivBasLocalAppDataValue, Whose::kUser, L"LOCALAPPDATA"},
};

// A folder of which 64-bit Windows has two, with the names of its registry values and variables.
struct ProgramFolder {
  KivBasFolderId own_view;
  KivBasFolderId x86;
  KivBasFolderId native;
  KivBasStringView value;
  KivBasStringView x86_value;
  KivBasStringView variable;
  KivBasStringView x86_variable;
  KivBasStringView wow64_native_variable;
};

constexpr ProgramFolder kProgramFolders[] = {
    {kProgramFiles, kProgramFiles32, kProgramFilesNative, L"ProgramFilesDir", L"ProgramFilesDir (x86)", L"ProgramFiles",
     L"ProgramFiles(x86)", L"ProgramW6432"},
    {kCommonFiles, kCommonFiles32, kCommonFilesNative, L"CommonFilesDir", L"CommonFilesDir (x86)",
     L"CommonProgramFiles", L"CommonProgramFiles(x86)", L"CommonProgramW6432"},
};

// A slot that is filled never changes. Those of the shell folders are first looked at under their lock.
constinit wchar_t slots[kFolderCount][MAX_PATH] = {};
constinit KivBasSpinLock shell_folders_lock;
constinit KivBasSpinLock init_lock;
constinit bool initialized = false;

KivBasStringView Slot(KivBasFolderId id) { return slots[static_cast<size_t>(id)]; }

KivBasResult Store(KivBasFolderId id, KivBasStringView path) {
  if (path.Length() > kMaxFolderLength) return BAS_E_BUFFER_TOO_SMALL;
  KivBasCopyElements(slots[static_cast<size_t>(id)], path.Data(), path.Length());
  return BAS_OK;
}

KivBasResult StoreVariable(KivBasFolderId id, KivBasStringView variable) {
  KivBasString path;
  KIV_TRY(KivBasGetEnvironmentVariable(variable, path));
  return Store(id, path);
}

KivBasResult FillShellFolder(const ShellFolder& folder, KivBasStringView profile) {
  KivBasString path;
  if (folder.whose == Whose::kMachine) {
    KIV_TRY(KivBasReadMachineShellFolder(folder.value, path));
    return Store(folder.id, path);
  }
  const KivBasResult result =
      KivBasReadCurrentUserShellFolder(profile, folder.value, KivBasRegOptions::kDefaultView, path);
  if (path.IsEmpty() && !folder.fallback_variable.IsEmpty()) return StoreVariable(folder.id, folder.fallback_variable);
  KIV_TRY(result);
  return Store(folder.id, path);
}

KivBasResult FillShellFolders() {
  KivBasString profile;
  (void)KivBasGetCurrentUserProfileDirectory(profile);
  KivBasResult result = BAS_OK;
  for (const ShellFolder& folder : kShellFolders) {
    if (Slot(folder.id).IsEmpty()) result = FillShellFolder(folder, profile);
  }
  return result;
}

KivBasResult StoreBelowWindows(KivBasFolderId id, KivBasStringView windows, KivBasStringView name) {
  KivBasString path;
  KIV_TRY(path.Concat(windows, L'\\', name));
  return Store(id, path);
}

void FillSystemFolders() {
  KivBasString system;
  if (Failed(KivBasGetSystemModuleDirectory(system)) || system.FindLastSeparator() == kKivBasNotFound) return;
  const KivBasStringView windows = KivBasPathParentViewOf(system.View().TrimmedRight(kKivBasPathSeparators));
  (void)Store(kProcessSystem, system);
  (void)Store(kWindows, windows);
  (void)Store(kSystemDrive, KivBasPathRootOf(system).TrimmedRight(L"\\"));
  const KivBasStringView parent = windows.TrimmedRight(kKivBasPathSeparators);
  (void)StoreBelowWindows(kSystemNative, parent, L"System32");
  (void)StoreBelowWindows(kSystem32Bit, parent, KivBasIs64BitWindows() ? L"SysWOW64" : L"System32");
}

KivBasResult FillProgramFolder(KivBasFolderId id, KivBasStringView value, KivBasStringView variable) {
  const KivBasRegOptions view = KivBasRegViewIfAny(KivBasRegOptions::kView64);
  KivBasString path;
  const KivBasResult read =
      KivBasRegKey(HKEY_LOCAL_MACHINE).ReadSubkeyString(kKivBasSystemValuesKey, value, view, path);
  return Failed(read) ? StoreVariable(id, variable) : Store(id, path);
}

void FillProgramFolders(const ProgramFolder& folder) {
  if (KivBasIs64BitWindows()) {
    (void)FillProgramFolder(folder.x86, folder.x86_value, folder.x86_variable);
    (void)FillProgramFolder(folder.native, folder.value,
                            KivBasIsWow64Process() ? folder.wow64_native_variable : folder.variable);
  } else {
    (void)FillProgramFolder(folder.x86, folder.value, folder.variable);
  }
  const KivBasOsInfo& os = BasOsInfo();
  const bool sees_x86 = !os.Is64Bit() || (os.native_architecture == KivBasArchitecture::kX64 && KivBasIsWow64Process());
  (void)Store(folder.own_view, Slot(sees_x86 ? folder.x86 : folder.native));
}

KivBasResult FillSystemPartition() {
  KivBasString device;
  KIV_TRY(KivBasRegKey(HKEY_LOCAL_MACHINE)
              .ReadSubkeyString(L"SYSTEM\\Setup", L"SystemPartition", KivBasRegOptions::kDefaultView, device));
  KivBasString path;
  KIV_TRY(KivBasDevicePathToDosPath(device, path));
  return Store(kSystemPartition, path);
}

}  // namespace

KivBasResult KivBasKnownFolders::InitOnce() {
  const KivBasSpinLockGuard guard(init_lock);
  if (std::exchange(initialized, true)) return BAS_OK;
  (void)StoreVariable(kUserProfile, L"USERPROFILE");
  (void)FillShellFolders();
  FillSystemFolders();
  for (const ProgramFolder& folder : kProgramFolders) FillProgramFolders(folder);
  (void)FillSystemPartition();
  return BAS_OK;
}

KivBasResult KivBasKnownFolders::InitUserFolders() {
  const KivBasSpinLockGuard guard(shell_folders_lock);
  return FillShellFolders();
}

KivBasResult KivBasKnownFolders::Lookup(KivBasFolderId id, KivBasStringView& path) {
  if (id > kLocalAppData) return BAS_E_INVALIDARG;
  KivBasSpinLockGuard guard;
  KivBasResult filled = BAS_OK;
  if (std::ranges::find(kShellFolders, id, &ShellFolder::id) != std::end(kShellFolders)) {
    guard.Lock(shell_folders_lock);
    if (Slot(id).IsEmpty()) filled = FillShellFolders();
  }
  if (Slot(id).IsEmpty()) return Failed(filled) ? filled : BAS_E_PATH_NOT_FOUND;
  path = Slot(id);
  return BAS_OK;
}

KivBasResult KivBasGetKnownFolder(KivBasFolderId id, KivBasStringBuffer path) {
  KivBasStringView found;
  KIV_TRY(KivBasKnownFolders::Lookup(id, found));
  return path.Assign(found);
}
