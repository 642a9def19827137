// Stands in for the suite's storage module. A node is a key below HKEY_LOCAL_MACHINE in the 64-bit view, so every user
// can read it and only an administrator can write it.

#include "api/storage.h"

#include "base/outcomes.h"
#include "base/sync/lock_guard.h"
#include "modules/class_ids.h"
#include "system/registry/key.h"
#include "system/startup/framework.h"
#include "system/startup/module_entry.h"

namespace {

constexpr KivBasStringView kRootPath = L"SOFTWARE\\KIV\\Storage";
constexpr KivBasStringView kEffectiveNowValue = L"effective_now";

const KivBasFrameworkStatics framework_statics;

class Node final : public KivFmwStorageNode {
 public:
  explicit Node(KivBasString path) : path_(std::move(path)) {}

  KivBasResult OpenNode(KivBasStringView name, KivFmwStorageMode mode,
                        KivBasRefPtr<KivFmwStorageNode>& child) override {
    if (mode != KivFmwStorageMode::kCreateOnWrite || name.IsEmpty() || name.Contains(L'\\')) return BAS_E_INVALIDARG;
    KivBasString path;
    KIV_TRY(path.Concat(path_, L'\\', name));
    KivBasRegKey key(HKEY_LOCAL_MACHINE);
    const KivBasResult opened = Open(path, key);
    if (!KivBasIsNotThere(opened)) KIV_TRY(opened);
    KIV_TRY(child.Create<Node>(std::move(path)));
    return Failed(opened) ? KIV_S_STORAGE_NO_NODE : BAS_OK;
  }

  KivBasResult ReadString(KivBasStringView name, KivBasStringBuffer text) override {
    KivBasRegKey key(HKEY_LOCAL_MACHINE);
    KivBasResult result = Open(path_, key);
    if (Succeeded(result)) result = key.ReadString(name, text);
    return KivBasIsNotThere(result) ? KIV_E_STORAGE_NO_VALUE : result;
  }

  KivBasResult WriteString(KivBasStringView name, KivBasStringView text) override {
    KivBasRegKey key(HKEY_LOCAL_MACHINE);
    KIV_TRY(Create(key));
    return key.WriteString(name, text);
  }

  KivBasResult SetEffectiveNow(bool now) override {
    KivBasRegKey key(HKEY_LOCAL_MACHINE);
    KIV_TRY(Create(key));
    return key.WriteDword(kEffectiveNowValue, now);
  }

 private:
  static KivBasResult SelectView(KivBasRegKey& key) {
    return key.SetOptions(KivBasRegViewIfAny(KivBasRegOptions::kView64));
  }

  static KivBasResult Open(KivBasStringView path, KivBasRegKey& key) {
    KIV_TRY(SelectView(key));
    return key.Open(path);
  }

  KivBasResult Create(KivBasRegKey& key) const {
    KIV_TRY(SelectView(key));
    return key.Create(path_);
  }

  const KivBasLockGuard<KivBasModuleLock> module_lock_{KivBasGetModuleLock()};
  const KivBasString path_;
};

class Storage final : public KivFmwStorage {
 public:
  KivBasResult GetRootNode(KivBasRefPtr<KivFmwStorageNode>& root) override {
    KivBasString path;
    KIV_TRY(path.Assign(kRootPath));
    return root.Create<Node>(std::move(path));
  }

 private:
  const KivBasLockGuard<KivBasModuleLock> module_lock_{KivBasGetModuleLock()};
};

}  // namespace

KIV_MODULE_ENTRY_POINTS()

extern "C" KivBasResult GetKivObject(GUID class_id, void** object) {
  if (class_id != kStorageClassId || !object) return BAS_E_INVALIDARG;
  KivBasRefPtr<KivFmwStorage> storage;
  KIV_TRY(storage.Create<Storage>());
  *object = storage.Detach();
  return BAS_OK;
}
