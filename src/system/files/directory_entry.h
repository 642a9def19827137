#pragma once

#include <cstdint>

#include "base/text/string.h"
#include "system/files/attributes.h"

class KivBasSecurityDescriptor;

// What the file system lists about one name.
struct KivBasDirectoryRecord {
  static constexpr uint32_t kShortNameCapacity = 14;

  uint32_t attributes = 0;
  uint32_t ea_size = 0;
  uint64_t size = 0;
  KivBasFileTimes times;
  wchar_t name[MAX_PATH] = {};
  wchar_t short_name[kShortNameCapacity] = {};
};

// One entry of a listing. It owns copies of everything, so it outlives its enumerator and may go to another thread.
class KivBasDirectoryEntry {
 public:
  KivBasResult Assign(KivBasStringView directory, const KivBasDirectoryRecord& record);

  KivBasStringView GetName() const { return record_.name; }
  KivBasStringView GetShortName() const { return record_.short_name; }
  KivBasStringView GetDirectory() const { return directory_; }
  KivBasResult GetFullPath(KivBasString& path) const;

  uint64_t GetCreationTime() const { return record_.times.creation; }
  uint64_t GetLastAccessTime() const { return record_.times.last_access; }
  uint64_t GetLastWriteTime() const { return record_.times.last_write; }
  uint64_t GetChangeTime() const { return record_.times.change; }
  uint32_t GetEaSize() const { return record_.ea_size; }
  uint64_t GetSize() const { return record_.size; }
  KivBasFileBasicInfo GetAttributes() const { return KivBasFileBasicInfo::FromNative(record_.attributes); }

  // Loads the access list and the integrity label.
  KivBasResult LoadSecurity(KivBasSecurityDescriptor& security) const;
  KivBasResult ApplySecurity(KivBasSecurityDescriptor& security) const;

 private:
  KivBasString directory_;
  KivBasDirectoryRecord record_;
};
