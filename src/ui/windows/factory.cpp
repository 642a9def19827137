#include "ui/windows/factory.h"

#include "log/trace_failure.h"
#include "ui/windows/objects/posting_object.h"

KivBasResult KivUiFactory::Init() {
  KIV_TRY(lock_.Initialize());
  ready_ = true;
  return BAS_OK;
}

KivBasResult KivUiFactory::GetObject(const GUID& id, KivBasRefPtr<KivBasRefObject>& object) {
  KivBasRefPtr<KivBasRefObject> made;
  KIV_TRY_TRACED(logger_, MakeObject(id, made));
  if (made) object = std::move(made);
  return BAS_OK;
}

void KivUiFactory::BroadcastToPostingObjects(uint32_t value) {
  const KivBasCsGuard guard(lock_);
  for (size_t i = 0; i < posting_objects_.Size(); ++i) posting_objects_[i]->Notify(value);
}

KivBasResult KivUiFactory::MakeObject(const GUID& id, KivBasRefPtr<KivBasRefObject>& object) {
  if (!ready_) return BAS_E_NOT_INITIALIZED;
  const KivBasCsGuard guard(lock_);
  if (id == kUiWindowFactoryId) return MakeClient<KivUiWindowFactory>(window_manager_, object);
  if (id == kUiPostingObjectId) return MakePostingObject(object);
  if (id == kUiKeyedFactoryId) return MakeClient<KivUiKeyedObjectFactory>(keyed_object_manager_, object);
  if (id == kUiEventHubId) return MakeClient<KivUiEventHubClient>(event_hub_, object);
  return BAS_OK;
}

template <typename Client, typename Target>
KivBasResult KivUiFactory::MakeClient(Shared<Target>& shared, KivBasRefPtr<KivBasRefObject>& object) {
  KivBasRefPtr<Target> fresh;
  if (!shared.target) {
    KIV_TRY(fresh.Create());
    KIV_TRY(fresh->Init());
  }
  KIV_TRY(object.Create<Client>(*this, shared));
  if (shared.client_count++ == 0) shared.target = std::move(fresh);
  return BAS_OK;
}

KivBasResult KivUiFactory::MakePostingObject(KivBasRefPtr<KivBasRefObject>& object) {
  KivBasRefPtr<KivUiPostingObject> posting;
  KIV_TRY(posting.Create());
  KIV_TRY(posting->Init(*this));
  KIV_TRY(posting_objects_.PushBack(posting.Get()));
  object = std::move(posting);
  return BAS_OK;
}

void KivUiFactory::RemovePostingObject(const KivUiPostingObject& object) {
  const KivBasCsGuard guard(lock_);
  posting_objects_.EraseIf([&](const KivUiPostingObject* other) { return other == &object; });
}
