#include "net/http/session.h"

#include "base/object/shared_instance.h"
#include "net/http/engine.h"

namespace {

constexpr uint32_t kLastRequestKind = 1;

constinit KivBasSharedInstance<KivFmwHttpSession> shared_session;

}  // namespace

KivBasResult KivFmwHttpSession::Acquire(KivBasRefPtr<KivFmwHttpSession>& session) {
  const auto create = [](KivBasOwnerPtr<KivFmwHttpSession>& created) {
    KIV_TRY(created.Create());
    return created->Start();
  };
  KivFmwHttpSession* acquired = nullptr;
  KIV_TRY(BasSharedInstanceAcquire(shared_session, create, acquired));
  session = KivBasRefPtr<KivFmwHttpSession>::Adopt(acquired);
  return BAS_OK;
}

KivFmwHttpSession::KivFmwHttpSession() = default;
KivFmwHttpSession::~KivFmwHttpSession() = default;

KivBasResult KivFmwHttpSession::Start() {
  KIV_TRY(lock_.Initialize());
  KIV_TRY(completion_ended_.Create(KivBasEventReset::kAuto));
  KIV_TRY(request_left_.Create(KivBasEventReset::kAuto));
  KIV_TRY(connections_.Initialize());
  KIV_TRY(engine_.Create(lock_));
  return engine_->Initialize();
}

void KivFmwHttpSession::AddRef() {
  const KivBasSpinLockGuard guard(shared_session.lock);
  ++shared_session.users;
}

void KivFmwHttpSession::Release() { BasSharedInstanceRelease(shared_session); }

KivBasResult KivFmwHttpSession::CreateRequest(KivBasRefPtr<KivFmwHttpRequest>& request, uint32_t kind) {
  return kind <= kLastRequestKind ? request.Create(*this) : BAS_E_NOT_SUPPORTED;
}

void KivFmwHttpSession::CompletionDone() {
  const KivBasCsGuard guard(lock_);
  if (std::exchange(request_waits_, false)) {
    (void)completion_ended_.Set();
    (void)request_left_.Wait();
  }
  running_request_ = nullptr;
}

void KivFmwHttpSession::WaitForCompletionOf(const KivFmwHttpRequest& request) {
  KivBasCsGuard guard(lock_);
  if (running_request_ != &request) return;
  request_waits_ = true;
  guard.Leave();
  (void)completion_ended_.Wait();
  (void)request_left_.Set();
}
