#include "ui/windows/objects/keyed_object_manager.h"

KivBasResult KivUiKeyedObjectManager::Create(uint32_t key, KivUiResourceProvider& provider,
                                             KivBasRefPtr<KivUiKeyedObjectHandle>& handle) {
  const auto new_object = [&](KivBasRefPtr<KivUiKeyedObject>& created) {
    KIV_TRY(created.Create());
    KIV_TRY(created->Init(key));
    return created->AddResourceProvider(provider);
  };
  return objects_.Open(key, new_object, *this, handle);
}

void KivUiKeyedObjectManager::Remove(const KivUiKeyedObjectHandle& handle) {
  objects_.Remove(handle.object().GetKey(), handle);
}
