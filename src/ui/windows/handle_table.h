#pragma once

#include "base/containers/tree.h"
#include "base/object/ref_ptr.h"
#include "base/sync/critical_section.h"

// Objects that are shared by key. Each is made for the first handle on its key and let go with the last one, whose
// destructor calls Remove. Any thread may call it.
template <typename Key, typename Object, typename Handle>
class KivUiHandleTable {
 public:
  KivBasResult Init() { return lock_.Initialize(); }

  // `make` fills a KivBasRefPtr<Object>. A handle is constructed from the object and the table's owner.
  template <typename Make, typename Owner>
  KivBasResult Open(const auto& key, Make make, Owner& owner, KivBasRefPtr<Handle>& out) {
    const KivBasCsGuard guard(lock_);
    Entry fresh;
    Entry* const known = entries_.FindValue(key);
    if (!known) KIV_TRY(make(fresh.object));
    Entry& entry = known ? *known : fresh;
    KivBasRefPtr<Handle> handle;
    KIV_TRY(handle.Create(entry.object, KivBasShare(&owner)));
    KIV_TRY(entry.handles.PushBack(handle.Get()));
    if (!known) KIV_TRY(entries_.Insert(key, std::move(fresh)));
    out = std::move(handle);
    return BAS_OK;
  }

  void Remove(const auto& key, const Handle& handle) {
    const KivBasCsGuard guard(lock_);
    const auto found = entries_.Find(key);
    if (!found) return;
    found->value.handles.EraseIf([&](const Handle* other) { return other == &handle; });
    if (found->value.handles.IsEmpty()) entries_.EraseNode(found);
  }

 private:
  struct Entry {
    KivBasRefPtr<Object> object;
    KivBasPtrVector<Handle> handles;
  };

  KivBasCriticalSection lock_;
  KivBasMap<Key, Entry> entries_;
};
