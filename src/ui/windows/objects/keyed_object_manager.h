#pragma once

#include "ui/windows/handle_table.h"
#include "ui/windows/objects/keyed_object.h"

class KivUiKeyedObjectHandle;

// Keeps the keyed objects. The factory's clients and the handles share it. Any thread may call it.
class KivUiKeyedObjectManager final : public KivBasRefObject {
 public:
  KivBasResult Init() { return objects_.Init(); }

  // A key that is in use gives another handle on its object, which keeps the provider that it has.
  KivBasResult Create(uint32_t key, KivUiResourceProvider& provider, KivBasRefPtr<KivUiKeyedObjectHandle>& handle);
  void Remove(const KivUiKeyedObjectHandle& handle);

 private:
  KivUiHandleTable<uint32_t, KivUiKeyedObject, KivUiKeyedObjectHandle> objects_;
};

// One caller's hold on a keyed object.
class KivUiKeyedObjectHandle final : public KivBasRefObject {
 public:
  KivUiKeyedObjectHandle(KivBasRefPtr<KivUiKeyedObject> object, KivBasRefPtr<KivUiKeyedObjectManager> manager)
      : object_(std::move(object)), manager_(std::move(manager)) {}
  ~KivUiKeyedObjectHandle() override { manager_->Remove(*this); }

  KivUiKeyedObject& object() const { return *object_; }

 private:
  const KivBasRefPtr<KivUiKeyedObject> object_;
  const KivBasRefPtr<KivUiKeyedObjectManager> manager_;
};
