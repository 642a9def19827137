#include "modules/loader.h"

#include "base/object/shared_instance.h"
#include "system/registry/queries.h"

namespace {

constexpr KivBasStringView kServiceKey = L"\\Registry\\Machine\\SYSTEM\\CurrentControlSet\\Services\\Kiv\\Kiv2014";
constexpr KivBasStringView kSoftwareKey = L"\\Registry\\Machine\\SOFTWARE\\Kiv";

constinit KivBasSharedInstance<KivFmwModuleLoader> shared_loader;

}  // namespace

KivBasResult KivFmwModuleLoader::Acquire(KivBasInterfacePtr<KivFmwModuleLoader>& loader) {
  const auto create = [](KivBasOwnerPtr<KivFmwModuleLoader>& created) {
    KIV_TRY(created.Create());
    return created->lock_.Initialize();
  };
  KivFmwModuleLoader* instance = nullptr;
  KIV_TRY(BasSharedInstanceAcquire(shared_loader, create, instance));
  loader.Reset(instance);
  return BAS_OK;
}

void KivFmwModuleLoader::Release() { BasSharedInstanceRelease(shared_loader); }

KivBasResult KivFmwModuleLoader::ResolveModule(const KivFmwModuleDescriptor& descriptor,
                                               KivFmwModuleDirectoryEntry*& entry) {
  KivBasString key;
  KIV_TRY(key.Concat(descriptor.version, L'\0', descriptor.component));

  const KivBasCsGuard guard(lock_);
  auto position = directories_.Find(key);
  if (!position) {
    KivFmwModuleDirectoryEntry resolved;
    KIV_TRY(resolved.key.Assign(key));
    KIV_TRY(GetModuleDirectory(descriptor, resolved.directory));
    KIV_TRY(directories_.Insert(std::move(key), std::move(resolved), &position));
  }
  entry = &position->value;
  ++entry->use_count;
  return BAS_OK;
}

void KivFmwModuleLoader::ReleaseDirectoryEntry(KivFmwModuleDirectoryEntry& entry) {
  const KivBasCsGuard guard(lock_);
  if (--entry.use_count == 0) (void)directories_.EraseKey(entry.key);
}

KivBasResult KivFmwModuleLoader::FindOrLoad(KivBasStringView directory, KivBasStringView name,
                                            KivFmwModuleLoadCallback* callback, KivFmwModuleEntry*& entry) {
  entry = ShareLoaded(directory, name);
  if (entry) return BAS_OK;

  KivBasOwnerPtr<KivFmwModuleEntry> loaded;  // Unless it is listed, it is finished once the lock is free.
  KIV_TRY(loaded.Create());
  KIV_TRY(loaded->Load(directory, name, callback));

  const KivBasCsGuard guard(lock_);
  entry = ShareLoaded(directory, name);  // Another thread may have been faster.
  if (entry) return BAS_OK;
  KivFmwModuleEntry* const listed = loaded.Get();
  KIV_TRY(List(loaded));
  entry = listed;
  return BAS_OK;
}

void KivFmwModuleLoader::ReleaseModule(KivFmwModuleEntry& entry) {
  KivBasOwnerPtr<KivFmwModuleEntry> unused;  // Finished once the lock is free.
  const KivBasCsGuard guard(lock_);
  if (--entry.use_count_ != 0) return;

  const auto record = records_.Find(entry.directory());
  const auto slot = record->value.Find(entry.name());
  unused = std::move(slot->value);
  record->value.EraseNode(slot);
  if (record->value.IsEmpty()) records_.EraseNode(record);
}

KivBasResult KivFmwModuleLoader::GetModuleDirectory(const KivFmwModuleDescriptor& descriptor, KivBasString& directory) {
  if (descriptor.component == L"Framework" && descriptor.version == L"0") {
    return KivBasRegReadStringByPath(kServiceKey, L"KivDir", KivBasRegPathView::kOwn, directory);
  }
  KivBasString key;
  KIV_TRY(key.Concat(kSoftwareKey, L'\\', descriptor.component, L'\\', descriptor.version));
  return KivBasRegReadStringByPath(key, L"Dir", KivBasRegPathView::k64Bit, directory);
}

KivFmwModuleEntry* KivFmwModuleLoader::ShareLoaded(KivBasStringView directory, KivBasStringView name) {
  const KivBasCsGuard guard(lock_);
  const auto* const record = records_.FindValue(directory);
  const auto* const slot = record ? record->FindValue(name) : nullptr;
  if (!slot) return nullptr;
  ++(*slot)->use_count_;
  return slot->Get();
}

// Takes the entry only on success.
KivBasResult KivFmwModuleLoader::List(KivBasOwnerPtr<KivFmwModuleEntry>& entry) {
  decltype(records_)::Iterator record;
  KIV_TRY(records_.FindOrAdd(entry->directory(), record));
  KivFmwModuleDirectoryRecord::Iterator slot;
  if (const KivBasResult result = record->value.FindOrAdd(entry->name(), slot); Failed(result)) {
    if (record->value.IsEmpty()) records_.EraseNode(record);
    return result;
  }
  slot->value = std::move(entry);
  return BAS_OK;
}
