#include "api/subscribers.h"

namespace {

class KivSetupSubscriptionToken final : public KivBasRefObject {
 public:
  KivSetupSubscriptionToken(KivBasRefObject& owner, KivSetupSubscribers& subscribers)
      : owner_(KivBasShare(&owner)), subscribers_(subscribers) {}
  ~KivSetupSubscriptionToken() override { (void)subscribers_.Remove(this); }

 private:
  const KivBasRefPtr<KivBasRefObject> owner_;
  KivSetupSubscribers& subscribers_;
};

}  // namespace

KivBasResult KivSetupSubscribers::Add(KivBasRefObject& owner, KivSetupEventSink& sink, KivSetupSubscription& token) {
  KivSetupSubscription created;
  KIV_TRY(created.Create<KivSetupSubscriptionToken>(owner, *this));
  KIV_TRY(Insert(created.Get(), sink));
  token = std::move(created);
  return BAS_OK;
}

KivBasResult KivSetupSubscribers::Insert(KivBasRefObject* token, KivSetupEventSink& sink) {
  KivBasCsGuard guard(lock_);
  return sinks_.Insert(token, &sink);
}

KivBasResult KivSetupSubscribers::Remove(KivBasRefObject* token) {
  KivBasCsGuard guard(lock_);
  return sinks_.EraseKey(token);
}

KivBasResult KivSetupSubscribers::Deliver(KivBasStringView source, KivBasStringView name, KivBasStringView json) {
  KivBasCsGuard guard(lock_);
  KivBasResult last_failure = BAS_OK;
  for (const auto& [token, sink] : sinks_) {
    if (const KivBasResult result = sink->OnEvent(source, name, json); Failed(result)) last_failure = result;
  }
  return last_failure;
}
