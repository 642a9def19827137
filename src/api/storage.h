#pragma once

#include "api/results.h"
#include "base/object/ref_ptr.h"
#include "base/text/string_buffer.h"

// A node that does not exist is handed out all the same, and comes into being with its first value.
enum class KivFmwStorageMode : uint32_t { kCreateOnWrite = 2 };

// Named texts and further nodes, which outlive the process and are the same for all users. Writing needs an
// administrator's rights. One thread at a time uses a node, and releases it before the module is unloaded.
class KivFmwStorageNode : public KivBasRefObject {
 public:
  // KIV_S_STORAGE_NO_NODE when the child does not exist yet.
  virtual KivBasResult OpenNode(KivBasStringView name, KivFmwStorageMode mode,
                                KivBasRefPtr<KivFmwStorageNode>& child) = 0;
  // KIV_E_STORAGE_NO_VALUE when there is none of that name.
  virtual KivBasResult ReadString(KivBasStringView name, KivBasStringBuffer text) = 0;
  virtual KivBasResult WriteString(KivBasStringView name, KivBasStringView text) = 0;
  // Tells the suite whether it may act on this node's values at once, or only after Windows has restarted.
  virtual KivBasResult SetEffectiveNow(bool now) = 0;
};

// What the suite's kivfmwbasex.dll hands out for kStorageClassId.
class KivFmwStorage : public KivBasRefObject {
 public:
  virtual KivBasResult GetRootNode(KivBasRefPtr<KivFmwStorageNode>& root) = 0;
};
