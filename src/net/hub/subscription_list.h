#pragma once

#include "base/object/ref_ptr.h"
#include "base/sync/critical_section.h"
#include "base/text/string_view.h"
#include "log/trace.h"

// Hears the hub's notifications, on the hub's thread. It must outlive its subscription.
class KivFmwHubAppListener {
 public:
  virtual KivBasResult OnHubEvent(KivBasStringView component, KivBasStringView action) = 0;

 protected:
  ~KivFmwHubAppListener() = default;
};

struct KivFmwSubscriptionEntry {
  KivFmwHubAppListener* listener = nullptr;
  uint32_t flags = 0;
};

class KivFmwSubscriptionList;

// Its last release unsubscribes. It keeps its list alive, so it may outlive the hub client.
class KivFmwSubscription final : public KivBasRefObject {
 public:
  KivFmwSubscription(KivFmwSubscriptionList& list, KivFmwSubscriptionEntry entry, KivBasRefObject* owner);
  ~KivFmwSubscription() override;

  KivFmwHubAppListener* GetListener() const { return entry_.listener; }
  uint32_t GetFlags() const { return entry_.flags; }

 private:
  const KivBasRefPtr<KivBasRefObject> owner_;
  const KivBasRefPtr<KivFmwSubscriptionList> list_;
  const KivFmwSubscriptionEntry entry_;
};

// The listeners of one dispatch. While it lives, its thread holds the list's lock: a listener may unsubscribe, but
// nobody can subscribe.
class KivFmwSubscriptionSnapshot {
 public:
  ~KivFmwSubscriptionSnapshot();

  const KivBasVector<KivFmwSubscriptionEntry>& GetEntries() const { return entries_; }

 private:
  friend class KivFmwSubscriptionList;

  KivBasRefPtr<KivFmwSubscriptionList> list_;
  KivBasCsGuard guard_;
  bool dispatching_ = false;
  KivBasVector<KivFmwSubscriptionEntry> entries_;
};

// The listeners of one hub client, in the order of their subscriptions. Any thread may call it.
class KivFmwSubscriptionList final : public KivBasRefObject {
 public:
  enum class Hold { kCounted, kWeak };

  explicit KivFmwSubscriptionList(KivNamedLogger logger) : logger_(logger) {}

  // Both give BAS_E_ACCESS_DENIED during a dispatch.
  KivBasResult Subscribe(KivFmwHubAppListener* listener, uint32_t flags,
                         KivBasRefPtr<KivFmwSubscription>& subscription);
  KivBasResult Snapshot(KivFmwSubscriptionSnapshot& snapshot);

  // Once: an object that every later subscription keeps alive.
  KivBasResult SetOwner(KivBasRefObject* owner, Hold hold);

 private:
  friend class KivFmwSubscription;
  friend class KivFmwSubscriptionSnapshot;

  void Remove(KivFmwSubscription* subscription);
  void EndDispatch() { dispatching_ = false; }

  const KivNamedLogger logger_;
  KivBasCriticalSection lock_;
  KivBasRefObject* owner_ = nullptr;
  KivBasRefPtr<KivBasRefObject> counted_owner_;
  KivBasPtrVector<KivFmwSubscription> subscriptions_;
  bool dispatching_ = false;
};
