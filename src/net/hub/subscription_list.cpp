#include "net/hub/subscription_list.h"

#include "log/trace_failure.h"

KivFmwSubscription::KivFmwSubscription(KivFmwSubscriptionList& list, KivFmwSubscriptionEntry entry,
                                       KivBasRefObject* owner)
    : owner_(KivBasShare(owner)), list_(KivBasShare(&list)), entry_(entry) {}

KivFmwSubscription::~KivFmwSubscription() { list_->Remove(this); }

KivFmwSubscriptionSnapshot::~KivFmwSubscriptionSnapshot() {
  if (dispatching_) list_->EndDispatch();
}

KivBasResult KivFmwSubscriptionList::Subscribe(KivFmwHubAppListener* listener, uint32_t flags,
                                               KivBasRefPtr<KivFmwSubscription>& subscription) {
  KivBasCsGuard guard(lock_);
  KIV_TRY_TRACED(logger_, !listener ? BAS_E_INVALIDARG : dispatching_ ? BAS_E_ACCESS_DENIED : BAS_OK);
  KivBasRefPtr<KivFmwSubscription> created;
  KIV_TRY(created.Create(*this, KivFmwSubscriptionEntry{listener, flags}, owner_));
  KIV_TRY(subscriptions_.PushBack(created.Get()));
  subscription = std::move(created);
  return BAS_OK;
}

KivBasResult KivFmwSubscriptionList::Snapshot(KivFmwSubscriptionSnapshot& snapshot) {
  KIV_TRY(snapshot.guard_.Enter(lock_));
  snapshot.list_ = KivBasShare(this);
  KIV_TRY_TRACED(logger_, dispatching_ ? BAS_E_ACCESS_DENIED : BAS_OK);
  dispatching_ = snapshot.dispatching_ = true;
  for (const KivFmwSubscription* subscription : subscriptions_)
    KIV_TRY(snapshot.entries_.PushBack({subscription->GetListener(), subscription->GetFlags()}));
  return BAS_OK;
}

KivBasResult KivFmwSubscriptionList::SetOwner(KivBasRefObject* owner, Hold hold) {
  if (!owner) return BAS_E_INVALIDARG;
  KivBasCsGuard guard(lock_);
  KIV_TRY_TRACED(logger_, owner_ ? BAS_E_INVALID_DATA : BAS_OK);
  owner_ = owner;
  if (hold == Hold::kCounted) counted_owner_ = KivBasShare(owner);
  return BAS_OK;
}

void KivFmwSubscriptionList::Remove(KivFmwSubscription* subscription) {
  KivBasCsGuard guard(lock_);
  subscriptions_.EraseIf([&](const KivFmwSubscription* listed) { return listed == subscription; });
}
