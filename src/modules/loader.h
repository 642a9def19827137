#pragma once

#include "base/containers/tree.h"
#include "base/object/owner_ptr.h"
#include "base/sync/critical_section.h"
#include "modules/descriptor.h"
#include "modules/entry.h"

// The folder that the registry gave for a component and version. It stays the same while anybody holds it.
struct KivFmwModuleDirectoryEntry {
  KivBasString key;
  KivBasString directory;
  int32_t use_count = 0;
};

// Owns the loaded modules, one for each directory text and name, and is shared by all managers on all threads. No code
// of a module or a callback runs under its lock.
class KivFmwModuleLoader {
 public:
  // The first user creates the loader, and the last one's Release destroys it.
  static KivBasResult Acquire(KivBasInterfacePtr<KivFmwModuleLoader>& loader);
  void Release();

  // Each success counts one use, which the operation below it gives back.
  KivBasResult ResolveModule(const KivFmwModuleDescriptor& descriptor, KivFmwModuleDirectoryEntry*& entry);
  void ReleaseDirectoryEntry(KivFmwModuleDirectoryEntry& entry);

  KivBasResult FindOrLoad(KivBasStringView directory, KivBasStringView name, KivFmwModuleLoadCallback* callback,
                          KivFmwModuleEntry*& entry);
  void ReleaseModule(KivFmwModuleEntry& entry);

  // Where the registry says that a component is installed.
  static KivBasResult GetModuleDirectory(const KivFmwModuleDescriptor& descriptor, KivBasString& directory);

 private:
  using KivFmwModuleDirectoryRecord = KivBasStringMap<KivBasOwnerPtr<KivFmwModuleEntry>>;

  KivFmwModuleEntry* ShareLoaded(KivBasStringView directory, KivBasStringView name);
  KivBasResult List(KivBasOwnerPtr<KivFmwModuleEntry>& entry);

  KivBasCriticalSection lock_;
  KivBasStringMap<KivFmwModuleDirectoryRecord> records_;
  KivBasStringMap<KivFmwModuleDirectoryEntry> directories_;
};
