#include "system/folders/shell_folders.h"

#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"
#include "base/text/text_compare.h"
#include "system/identity/user_profiles.h"
#include "system/identity/variables.h"
#include "system/process/search_path.h"
#include "system/registry/queries.h"

namespace {

constexpr KivBasStringView kExpandableKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr KivBasStringView kPlainKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr KivBasStringView kDescriptionsKey =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FolderDescriptions";
constexpr KivBasStringView kProfileReference = L"%USERPROFILE%";

struct FolderDescription {
  KivBasStringView name;
  KivBasStringView guid;
  KivBasStringView default_path;
};

constexpr FolderDescription kDescriptions[] = {
    {kKivBasAppDataValue, L"{3EB685DB-65F9-4CF6-A03A-E3EF65729F3D}", L"AppData\\Roaming"},
    {kKivBasLocalAppDataValue, L"{F1B32785-6FBA-4FCF-9D55-7B8E7F157091}", L"AppData\\Local"},
};

KivBasResult ReadBelow(KivBasRegKey& root, KivBasStringView path, KivBasStringView name, KivBasRegOptions options,
                       KivBasString& text) {
  KivBasRegKey key(&root);
  KIV_TRY(key.SetOptions(options));
  KIV_TRY(key.Open(path));
  return key.ReadString(name, text);
}

KivBasResult ReadFromRoot(KivBasRegKey& root, KivBasStringView profile, KivBasStringView name, KivBasRegOptions options,
                          KivBasString& folder) {
  const bool available = KivBasRegIsAvailable();
  KivBasString stored;
  const KivBasResult result =
      ReadBelow(root, available ? kExpandableKey : kKivBasSystemValuesKey, name, options, stored);
  if (stored.IsEmpty()) return available ? ReadBelow(root, kPlainKey, name, options, folder) : result;
  if (!profile.IsEmpty()) KIV_TRY(stored.ReplaceAll(kProfileReference, profile));
  return KivBasExpandEnvironmentStrings(stored, folder);
}

// What a folder of the machine may refer to, each a value of the machine's profile list. Those values may refer to the
// system drive alone.
struct MachineReference {
  KivBasStringView name;
  KivBasStringView profile_list_value;
};

constexpr MachineReference kMachineReferences[] = {
    {L"ProgramData", L"ProgramData"}, {L"ALLUSERSPROFILE", L"ProgramData"}, {L"PUBLIC", L"Public"}};

enum class Depth : bool { kFolder, kProfileListValue };

KivBasResult ExpandMachineReferences(KivBasStringView stored, Depth depth, KivBasString& expanded);

KivBasResult ReadMachineReference(KivBasStringView name, Depth depth, KivBasString& value) {
  if (KivBasEqualsNoCase(name, L"SystemDrive")) {
    KivBasString system;
    KIV_TRY(KivBasGetSystemModuleDirectory(system));
    return value.Assign(KivBasPathRootOf(system).TrimmedRight(L"\\"));
  }
  for (const MachineReference& reference : kMachineReferences) {
    if (depth != Depth::kFolder || !KivBasEqualsNoCase(name, reference.name)) continue;
    KivBasString stored;
    KIV_TRY(KivBasRegKey(HKEY_LOCAL_MACHINE)
                .ReadSubkeyString(kKivBasProfileListKey, reference.profile_list_value,
                                  KivBasRegViewIfAny(KivBasRegOptions::kView64), stored));
    return ExpandMachineReferences(stored, Depth::kProfileListValue, value);
  }
  return BAS_E_NOT_FOUND;
}

// Each %NAME% becomes the machine's own value. Any other name only the environment could fill, which the user sets.
KivBasResult ExpandMachineReferences(KivBasStringView stored, Depth depth, KivBasString& expanded) {
  expanded.Clear();
  for (size_t open = stored.FindChar(L'%'); open != kKivBasNotFound; open = stored.FindChar(L'%')) {
    KIV_TRY(expanded.Append(stored.Left(open)));
    const KivBasStringView rest = stored.Mid(open + 1);
    const size_t close = rest.FindChar(L'%');
    if (close == kKivBasNotFound) return BAS_E_INVALID_DATA;
    KivBasString value;
    KIV_TRY(ReadMachineReference(rest.Left(close), depth, value));
    KIV_TRY(expanded.Append(value));
    stored = rest.Mid(close + 1);
  }
  return expanded.Append(stored);
}

KivBasResult DeriveFromProfile(KivBasStringView profile, KivBasStringView name, KivBasString& folder) {
  KivBasString base;
  KIV_TRY(profile.IsEmpty() ? KivBasGetEnvironmentVariable(L"USERPROFILE", base)
                            : KivBasExpandEnvironmentStrings(profile, base));
  return KivBasResolveFolderDescription(base, name, folder);
}

}  // namespace

KivBasResult KivBasReadShellFolder(KivBasRegKey& user_key, KivBasStringView profile, KivBasStringView name,
                                   KivBasRegOptions options, KivBasString& folder) {
  KivBasString found;
  KivBasResult result = ReadFromRoot(user_key, profile, name, options, found);
  if (found.IsEmpty()) {
    KivBasRegKey machine(HKEY_LOCAL_MACHINE);
    KIV_TRY(machine.SetOptions(options));
    result = ReadFromRoot(machine, profile, name, options, found);
  }
  if (Failed(result)) KIV_TRY(DeriveFromProfile(profile, name, found));
  if (!found.IsEmpty()) folder = std::move(found);
  return BAS_OK;
}

KivBasResult KivBasReadMachineShellFolder(KivBasStringView name, KivBasString& folder) {
  KivBasRegKey machine(HKEY_LOCAL_MACHINE);
  const bool available = KivBasRegIsAvailable();
  KivBasString stored;
  const KivBasResult result = ReadBelow(machine, available ? kExpandableKey : kKivBasSystemValuesKey, name,
                                        KivBasRegOptions::kDefaultView, stored);
  if (stored.IsEmpty()) {
    if (!available) return Failed(result) ? result : BAS_E_PATH_NOT_FOUND;
    return ReadBelow(machine, kPlainKey, name, KivBasRegOptions::kDefaultView, folder);
  }
  return ExpandMachineReferences(stored, Depth::kFolder, folder);
}

KivBasResult KivBasReadCurrentUserShellFolder(KivBasStringView profile, KivBasStringView name, KivBasRegOptions options,
                                              KivBasString& folder) {
  KivBasRegKey user(HKEY_CURRENT_USER);
  KIV_TRY(user.SetOptions(options));
  return KivBasReadShellFolder(user, profile, name, options, folder);
}

KivBasResult KivBasResolveFolderDescription(KivBasStringView base, KivBasStringView name, KivBasString& folder) {
  for (const FolderDescription& description : kDescriptions) {
    if (description.name != name) continue;
    if (Succeeded(KivBasReadFolderDescriptionPath(base, description.guid, folder))) return BAS_OK;
    return KivBasPathCombine(base, description.default_path, folder);
  }
  return BAS_E_KEY_NOT_FOUND;
}

KivBasResult KivBasReadFolderDescriptionPath(KivBasStringView base, KivBasStringView guid, KivBasString& folder) {
  KivBasRegKey key(HKEY_LOCAL_MACHINE);
  KivBasString relative;
  KIV_TRY(key.SetOptions(KivBasRegViewIfAny(KivBasRegOptions::kView64)));
  KIV_TRY(key.Open(kDescriptionsKey));
  KIV_TRY(key.Open(guid));
  KIV_TRY(key.ReadString(L"RelativePath", relative));
  return KivBasPathCombine(base, relative, folder);
}
