#include "system/registry/key_handle.h"

#include <algorithm>

#include "system/registry/key.h"
#include "system/registry/key_paths.h"

namespace {

void SortWithoutRepeats(KivBasStringVector& names) {
  std::sort(names.begin(), names.end());
  names.Truncate(std::unique(names.begin(), names.end()) - names.begin());
}

}  // namespace

// The two sides of a classes key. One is the caller's handle; the other is owned here, or null when it did not open.
struct KivBasRegKeyHandle::Halves {
  HANDLE user = nullptr;
  HANDLE machine = nullptr;
  KivBasHandle other;
  KivBasResult other_result = BAS_OK;
};

KivBasResult KivBasRegKeyHandle::GetReadHandle(KivBasRegAccess flags, HANDLE& handle) {
  if (!read_) KIV_TRY(OpenKey(write_.Get(), {}, flags.With(KEY_READ), read_));
  handle = read_.Get();
  return BAS_OK;
}

KivBasResult KivBasRegKeyHandle::GetWriteHandle(KivBasRegAccess flags, HANDLE& handle) {
  if (!write_) KIV_TRY(OpenKey(read_.Get(), {}, flags.With(KEY_ALL_ACCESS), write_));
  handle = write_.Get();
  return BAS_OK;
}

void KivBasRegKeyHandle::HoldForReading(KivBasHandle key) {
  Close();
  read_ = std::move(key);
}

void KivBasRegKeyHandle::HoldForWriting(KivBasHandle key) {
  Close();
  write_ = std::move(key);
}

void KivBasRegKeyHandle::Close() {
  read_.Reset();
  write_.Reset();
}

KivBasResult KivBasRegKeyHandle::GetClassesPath(HANDLE root, KivBasStringView subkey, KivBasString& path,
                                                bool& is_machine) {
  is_machine = true;
  KIV_TRY(root == HKEY_CLASSES_ROOT ? path.Assign(kKivBasRegClassesPath) : GetRelativePath(root, path, is_machine));
  return KivBasRegAppendSubkey(subkey, path);
}

KivBasResult KivBasRegKeyHandle::OpenClassesPath(KivBasStringView path, KivBasRegAccess access, KivBasHandle& key) {
  if (Succeeded(OpenKeyNt(HKEY_CURRENT_USER, path, access, key))) return BAS_OK;
  return OpenKeyNt(HKEY_LOCAL_MACHINE, path, access, key);
}

KivBasResult KivBasRegKeyHandle::CreateClassesPath(HKEY hive, KivBasStringView path, HANDLE transaction) {
  KivBasRegKey half(hive);
  KIV_TRY(half.SetOptions(owner_.options_));
  return half.CreatePathTransacted(path, transaction);
}

KivBasResult KivBasRegKeyHandle::OpenKey(HANDLE root, KivBasStringView subkey, KivBasRegAccess access,
                                         KivBasHandle& key) {
  if (!owner_.is_classes_) return OpenKeyNt(root, subkey, access, key);
  KivBasString path;
  bool is_machine = false;
  KIV_TRY(GetClassesPath(root, subkey, path, is_machine));
  return OpenClassesPath(path, access, key);
}

KivBasResult KivBasRegKeyHandle::CreateKey(HANDLE root, KivBasStringView subkey, KivBasRegAccess access,
                                           KivBasHandle& key) {
  if (!owner_.is_classes_) return CreateKeyNt(root, subkey, access, key);
  KivBasString path;
  bool is_machine = false;
  KIV_TRY(GetClassesPath(root, subkey, path, is_machine));
  if (Failed(CreateClassesPath(HKEY_LOCAL_MACHINE, path, access.transaction))) {
    KIV_TRY(CreateClassesPath(HKEY_CURRENT_USER, path, access.transaction));
  }
  return OpenClassesPath(path, access, key);
}

KivBasResult KivBasRegKeyHandle::OpenHalves(HANDLE root, KivBasRegAccess access, Halves& halves) {
  KivBasString path;
  bool is_machine = false;
  KIV_TRY(GetClassesPath(root, {}, path, is_machine));
  halves.other_result = OpenKeyNt(is_machine ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, path, access, halves.other);
  halves.machine = is_machine ? root : halves.other.Get();
  halves.user = is_machine ? halves.other.Get() : root;
  return BAS_OK;
}

// The machine's half answers for a value that the user's half lacks.
HANDLE KivBasRegKeyHandle::HalfWithValue(HANDLE root, KivBasStringView name, Halves& halves) {
  bool exists = false;
  if (!owner_.is_classes_ || Failed(ValueExistsNt(root, name, exists)) || exists) return root;
  const KivBasResult opened = OpenHalves(root, {owner_.ComputeAccessFlags() | KEY_QUERY_VALUE}, halves);
  return Succeeded(opened) && halves.machine ? halves.machine : root;
}

KivBasResult KivBasRegKeyHandle::QueryValue(HANDLE root, KivBasStringView name, KivBasRegValue& value) {
  Halves halves;
  return QueryValueNt(HalfWithValue(root, name, halves), name, value);
}

KivBasResult KivBasRegKeyHandle::ValueExists(HANDLE root, KivBasStringView name, bool& exists) {
  Halves halves;
  return ValueExistsNt(HalfWithValue(root, name, halves), name, exists);
}

KivBasResult KivBasRegKeyHandle::ForBothClassesHalves(KeyOperation operation, HANDLE root, KivBasStringView subkey,
                                                      KivBasRegAccess access) {
  if (!owner_.is_classes_) return (this->*operation)(root, subkey, access);
  Halves halves;
  KIV_TRY(OpenHalves(root, access, halves));
  if (!KivBasRegIsMissingKey(halves.other_result)) KIV_TRY(halves.other_result);

  const KivBasResult first = halves.machine ? (this->*operation)(halves.machine, subkey, access) : BAS_E_FILE_NOT_FOUND;
  if (!halves.user || (Failed(first) && !KivBasRegIsMissingKey(first))) return first;
  const KivBasResult second = (this->*operation)(halves.user, subkey, access);
  return second == BAS_E_PATH_NOT_FOUND || (second == BAS_E_FILE_NOT_FOUND && Succeeded(first)) ? BAS_OK : second;
}

KivBasResult KivBasRegKeyHandle::AppendNames(HANDLE root, Names kind, KivBasStringVector& names) {
  for (uint32_t index = 0;; ++index) {
    KivBasRegValueInfo entry;
    const KivBasResult result =
        kind == Names::kSubkeys ? EnumSubkeyNt(root, index, entry.name) : EnumValueNt(root, index, entry);
    if (result == BAS_W_REG_END_OF_LIST) return BAS_OK;
    KIV_TRY(result);
    KIV_TRY(names.PushBack(std::move(entry.name)));
  }
}

KivBasResult KivBasRegKeyHandle::EnumNames(HANDLE root, Names kind, KivBasStringVector& names) {
  if (!owner_.is_classes_) return AppendNames(root, kind, names);
  const ACCESS_MASK rights = kind == Names::kSubkeys ? KEY_ENUMERATE_SUB_KEYS : KEY_QUERY_VALUE;
  Halves halves;
  KIV_TRY(OpenHalves(root, {owner_.ComputeAccessFlags() | rights}, halves));
  for (HANDLE half : {halves.user, halves.machine}) {
    if (half) KIV_TRY(AppendNames(half, kind, names));
  }
  SortWithoutRepeats(names);
  return BAS_OK;
}
