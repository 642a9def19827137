#pragma once

#include "ui/windows/objects/event_hub.h"
#include "ui/windows/objects/keyed_object_manager.h"
#include "ui/windows/window_manager.h"

class KivUiPostingObject;

// The ids of KivUiWindowFactory, KivUiPostingObject, KivUiKeyedObjectFactory and KivUiEventHubClient.
inline constexpr GUID kUiWindowFactoryId{0x066B69B8, 0x6A94, 0x3441, {0x94, 0x37, 0x9D, 0x65, 0x01, 0x39, 0x0D, 0x63}};
inline constexpr GUID kUiPostingObjectId{0x79A66D0B, 0x4F5A, 0xCC41, {0x8C, 0x5F, 0xB7, 0x10, 0x9C, 0xAA, 0x00, 0x5F}};
inline constexpr GUID kUiKeyedFactoryId{0xB370F9D2, 0xC3A7, 0x2C49, {0xA4, 0x54, 0x05, 0x0D, 0x6C, 0xCE, 0xD4, 0x57}};
inline constexpr GUID kUiEventHubId{0x8D51826E, 0x6236, 0xCA49, {0x9B, 0x72, 0x03, 0x92, 0x59, 0x0A, 0x65, 0x5D}};

// Hands out the services of the window layer, on any thread. All clients of one id share one object, which ends with
// the last of them. Whatever it has handed out keeps it alive.
class KivUiFactory final : public KivBasRefObject {
 public:
  KivBasResult Init();

  // An id that is not known succeeds and leaves `object` alone.
  KivBasResult GetObject(const GUID& id, KivBasRefPtr<KivBasRefObject>& object);
  void BroadcastToPostingObjects(uint32_t value);

 private:
  template <typename Target>
  friend class KivUiFactoryClient;
  friend class KivUiPostingObject;

  template <typename Target>
  struct Shared {
    KivBasRefPtr<Target> target;
    size_t client_count = 0;
  };

  KivBasResult MakeObject(const GUID& id, KivBasRefPtr<KivBasRefObject>& object);
  template <typename Client, typename Target>
  KivBasResult MakeClient(Shared<Target>& shared, KivBasRefPtr<KivBasRefObject>& object);
  KivBasResult MakePostingObject(KivBasRefPtr<KivBasRefObject>& object);
  void RemovePostingObject(const KivUiPostingObject& object);

  template <typename Target>
  void RemoveClient(Shared<Target>& shared) {
    KivBasRefPtr<Target> last;  // Released outside the lock: its end may wait for other threads.
    const KivBasCsGuard guard(lock_);
    if (--shared.client_count == 0) last.Swap(shared.target);
  }

  const KivNamedLogger logger_{L".Factory"};
  bool ready_ = false;
  KivBasCriticalSection lock_;
  Shared<KivUiWindowManager> window_manager_;
  Shared<KivUiKeyedObjectManager> keyed_object_manager_;
  Shared<KivUiEventHub> event_hub_;
  KivBasPtrVector<KivUiPostingObject> posting_objects_;
};

// One caller's share in an object of the factory.
template <typename Target>
class KivUiFactoryClient : public KivBasRefObject {
 public:
  KivUiFactoryClient(KivUiFactory& factory, KivUiFactory::Shared<Target>& shared)
      : factory_(KivBasShare(&factory)), shared_(shared) {}
  ~KivUiFactoryClient() override { factory_->RemoveClient(shared_); }

 protected:
  Target& target() const { return *shared_.target; }

 private:
  const KivBasRefPtr<KivUiFactory> factory_;
  KivUiFactory::Shared<Target>& shared_;
};

class KivUiWindowFactory final : public KivUiFactoryClient<KivUiWindowManager> {
 public:
  using KivUiFactoryClient::KivUiFactoryClient;

  KivBasResult CreateWindow(KivBasStringView name, KivUiResourceProvider& provider, KivBasRefPtr<KivUiWindow>& window) {
    return target().CreateWindow(name, provider, window);
  }
};

class KivUiKeyedObjectFactory final : public KivUiFactoryClient<KivUiKeyedObjectManager> {
 public:
  using KivUiFactoryClient::KivUiFactoryClient;

  KivBasResult Create(uint32_t key, KivUiResourceProvider& provider, KivBasRefPtr<KivUiKeyedObjectHandle>& handle) {
    return target().Create(key, provider, handle);
  }
};

class KivUiEventHubClient final : public KivUiFactoryClient<KivUiEventHub> {
 public:
  using KivUiFactoryClient::KivUiFactoryClient;

  KivBasResult Subscribe(KivBasStringView window, KivBasStringView url, KivUiResourceProvider& provider) {
    return target().Subscribe(window, url, provider);
  }
  KivBasResult Listen(KivUiWindowMessageListener& listener, KivUiSubscription& token) {
    return target().Listen(listener, token);
  }
};

// GetObject for a caller who knows the class that goes with the id.
template <typename Object>
KivBasResult KivUiGetObject(KivUiFactory& factory, const GUID& id, KivBasRefPtr<Object>& object) {
  KivBasRefPtr<KivBasRefObject> found;
  KIV_TRY(factory.GetObject(id, found));
  object = KivBasShare(static_cast<Object*>(found.Get()));
  return object ? BAS_OK : BAS_E_NOT_FOUND;
}
