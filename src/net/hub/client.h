#pragma once

#include <optional>

#include "base/object/owner_ptr.h"
#include "net/hub/library.h"
#include "net/hub/record.h"
#include "net/hub/subscription_list.h"

// Writes one application's record in the suite's hub. Changes are queued, and Commit sends them in one transaction.
// After Initialize any thread may call it; until then the rest gives BAS_E_NOT_INITIALIZED. A component, id or name
// that is empty gives BAS_E_INVALIDARG.
class KivFmwHubAppClient : public KivBasRefObject {
 public:
  explicit KivFmwHubAppClient(KivNamedLogger logger) : logger_(logger) {}
  ~KivFmwHubAppClient() override;

  // BAS_E_NOT_FOUND on a machine without a hub.
  KivBasResult Initialize(KivBasStringView application, uint32_t version);
  KivBasResult Subscribe(KivFmwHubAppListener* listener, KivBasRefPtr<KivFmwSubscription>& subscription);

  // BAS_S_NO_MORE_ITEMS with nothing queued. A transaction that fails before its commit is cancelled, and the next call
  // sends all of it again.
  KivBasResult Commit();

  KivBasResult SetStaticValue(KivBasStringView component, KivBasStringView name, KivBasStringView value);
  KivBasResult DeleteStaticValue(KivBasStringView component, KivBasStringView name);
  KivBasResult SetLocalValue(KivBasStringView component, KivBasStringView name, KivBasStringView value);
  KivBasResult DeleteLocalValue(KivBasStringView component, KivBasStringView name);
  KivBasResult SetDynamicValue(KivBasStringView component, KivBasStringView id, KivBasStringView name,
                               KivBasStringView value);
  KivBasResult DeleteDynamicValue(KivBasStringView component, KivBasStringView id, KivBasStringView name);
  KivBasResult DeleteDynamicItem(KivBasStringView component, KivBasStringView id);
  KivBasResult DeleteDynamicData(KivBasStringView component);
  KivBasResult DeleteComponent(KivBasStringView component);
  KivBasResult DeleteAll();

 private:
  // The texts that a kind of change needs are those that are present.
  struct Address {
    std::optional<KivBasStringView> component, id, name;
  };

  static void WINAPI HubCallback(const wchar_t* json, void* client);
  KivBasResult OnHubNotification(KivBasStringView json);
  KivBasResult CheckInitialized() const;
  KivBasResult Queue(KivFmwHubAppRecordKind kind, const Address& address, KivBasStringView value = {});
  KivBasResult SendQueue();

  const KivNamedLogger logger_;
  KivBasOwnerPtr<KivFmwHubAppApi> library_;
  KivFmwHubEntryPoints hub_;
  uint32_t handle_ = 0;
  uint32_t version_ = 0;
  bool initialized_ = false;

  KivBasCriticalSection lock_;
  KivFmwHubAppQueue queue_;
  KivBasRefPtr<KivFmwSubscriptionList> listeners_;
  std::atomic<bool> callback_registered_ = false;
};

inline KivBasResult CreateHubAppClient(KivNamedLogger logger, KivBasRefPtr<KivFmwHubAppClient>& client) {
  return client.Create(logger);
}
