#include "system/registry/key_paths.h"

#include "base/text/text_compare.h"

namespace {

constexpr KivBasStringView kMachine = L"\\REGISTRY\\MACHINE";
constexpr KivBasStringView kMachineSoftware = L"\\REGISTRY\\MACHINE\\SOFTWARE";
constexpr KivBasStringView kUsers = L"\\REGISTRY\\USER";
constexpr KivBasStringView kUserClasses = L"\\SOFTWARE\\CLASSES";
constexpr KivBasStringView kClassesHiveSuffix = L"_CLASSES";
constexpr KivBasStringView kWowNode = L"\\Wow6432Node";

// Whether the path goes on at `index` with these whole components.
bool HasAt(KivBasStringView path, size_t index, KivBasStringView components) {
  const size_t end = index + components.Length();
  return KivBasStartsWithNoCase(path.Mid(index), components) && (end == path.Length() || path[end] == L'\\');
}

size_t FindWowNode(KivBasStringView path, size_t start) {
  for (size_t i = start; i < path.Length(); ++i) {
    if (HasAt(path, i, kWowNode)) return i;
  }
  return kKivBasNotFound;
}

// "\REGISTRY\USER\" and the name of one hive.
KivBasStringView UserHiveOf(KivBasStringView full_name) {
  return full_name.Left(full_name.FindChar(L'\\', kUsers.Length() + 1));
}

bool IsClassesHive(KivBasStringView hive) { return KivBasEndsWithNoCase(hive, kClassesHiveSuffix); }

size_t PlaceOfWowNode(KivBasStringView full_name) {
  if (HasAt(full_name, 0, kMachineSoftware)) return kMachineSoftware.Length();
  if (KivBasRegHiveOf(full_name) != KivBasRegHive::kUser) return kKivBasNotFound;
  const KivBasStringView hive = UserHiveOf(full_name);
  if (IsClassesHive(hive)) return hive.Length();
  const size_t classes_end = hive.Length() + kUserClasses.Length();
  const bool below_classes = classes_end < full_name.Length() && HasAt(full_name, hive.Length(), kUserClasses);
  return below_classes ? classes_end : kKivBasNotFound;
}

}  // namespace

KivBasRegHive KivBasRegHiveOf(KivBasStringView full_name) {
  if (HasAt(full_name, 0, kMachine)) return KivBasRegHive::kMachine;
  return HasAt(full_name, 0, kUsers) ? KivBasRegHive::kUser : KivBasRegHive::kOther;
}

KivBasResult KivBasRegRelativePath(KivBasStringView full_name, KivBasString& path) {
  if (full_name.Length() <= kMachine.Length()) return BAS_E_INVALIDARG;
  if (KivBasRegHiveOf(full_name) == KivBasRegHive::kMachine) return path.Assign(full_name.Mid(kMachine.Length() + 1));
  const KivBasStringView hive = UserHiveOf(full_name);
  if (IsClassesHive(hive)) return path.Concat(kKivBasRegClassesPath, full_name.Mid(hive.Length()));
  return path.Assign(full_name.Mid(hive.Length() + 1));
}

KivBasResult KivBasRegAppendSubkey(KivBasStringView subkey, KivBasString& path) {
  return subkey.IsEmpty() ? BAS_OK : path.Append(L'\\', subkey);
}

bool KivBasRegRemoveWow6432Node(KivBasString& path) {
  const size_t index = FindWowNode(path, 0);
  if (index == kKivBasNotFound) return false;
  path.Erase(index, kWowNode.Length());
  return true;
}

void KivBasRegCollapseWow6432Node(KivBasString& path) {
  for (size_t i = FindWowNode(path, 0); i != kKivBasNotFound; i = FindWowNode(path, i + 1)) {
    while (HasAt(path, i + kWowNode.Length(), kWowNode)) path.Erase(i, kWowNode.Length());
  }
}

KivBasResult KivBasRegInsertWow6432Node(KivBasString& full_name) {
  if (FindWowNode(full_name, 0) != kKivBasNotFound) return BAS_S_ALREADY_PRESENT;
  const size_t index = PlaceOfWowNode(full_name);
  return index == kKivBasNotFound ? BAS_S_NOT_FOUND : full_name.Insert(index, kWowNode);
}
