#pragma once

#include "base/enum_flags.h"
#include "base/object/enumerator.h"
#include "base/object/shared_ptr.h"
#include "base/text/string.h"

struct KivBasModuleEntry {
  KivBasString name;
  uint32_t base = 0;
  uint32_t size = 0;
};

// What the entries hold. Of the two kinds of path, the device path wins.
enum class KivBasModuleListOptions : uint32_t { kNone = 0, kDosPaths = 1, kDevicePaths = 2, kBaseAndSize = 4 };
KIV_ENUM_FLAGS(KivBasModuleListOptions);

// A snapshot of the modules of a 32-bit process, in their load order. One thread uses it at a time.
class KivBasProcessModuleList : public KivBasEnumeratorVector<KivBasSharedPtr<KivBasModuleEntry>> {
 public:
  // A walk that fails, as when a module is unloaded meanwhile, keeps the entries that it has found.
  KivBasResult Load(uint32_t process_id, KivBasModuleListOptions options);
};

// The DOS form of a path as a loader keeps it, which may begin with \??\, \SystemRoot or just a backslash.
KivBasResult KivBasLoaderPathToDos(KivBasString& path);
