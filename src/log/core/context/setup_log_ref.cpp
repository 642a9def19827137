#include "log/core/context/setup_log_ref.h"

#include "base/object/singleton.h"

namespace {

constexpr uint32_t kPublicLoggerFlags = 0x06 | kLogFlagTextRevision;
constexpr uint32_t kPrivateLoggerFlags = 0x04 | kLogFlagTextRevision | kLogFlagTypedValues;

using HolderPtr = KivBasRefPtr<KivLogInstanceHolder>;

constinit KivBasSingleton<KivLogInstanceHolder> public_log;
constinit KivBasSingleton<KivLogInstanceHolder> private_log;

KivBasResult Acquire(KivBasSingleton<KivLogInstanceHolder>& log, uint32_t logger_flags, HolderPtr& holder) {
  KIV_TRY(log.Get([&](HolderPtr& created) { return created.Create(logger_flags); }, holder));
  return holder->EnsureCreated();
}

}  // namespace

KivBasResult KivLogInstanceHolder::EnsureCreated() {
  KivBasCsGuard guard(lock_);
  if (instance_) return BAS_OK;
  KivBasOwnerPtr<KivLogInstance> created;
  KIV_TRY(created.Create());
  KIV_TRY(created->Initialize());
  instance_ = std::move(created);
  return BAS_OK;
}

KivBasResult KivSetupLogRef::AcquirePublic() { return Acquire(public_log, kPublicLoggerFlags, holder_); }

KivBasResult KivSetupLogRef::AcquirePrivate() { return Acquire(private_log, kPrivateLoggerFlags, holder_); }

void KivSetupLogRef::ShutdownPublic() { public_log.Shutdown(); }

void KivSetupLogRef::ShutdownPrivate() { private_log.Shutdown(); }

KivBasResult KivSetupLogRef::GetLogger(KivBasStringView name, KivLogger*& logger) const {
  return holder_->instance()->repository().GetLogger(name, holder_->logger_flags(), logger);
}
