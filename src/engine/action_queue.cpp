#include "engine/action_queue.h"

#include "base/sync/wait_set.h"
#include "log/trace_failure.h"

KivBasResult KivSetupActionQueue::Start() {
  if (started_) {
    KIV_TRACE_ERROR(logger_, BAS_E_INVALID_DATA);
    return BAS_E_INVALID_DATA;
  }
  KIV_TRY(lock_.Initialize());
  KIV_TRY(wake_.Create(KivBasEventReset::kAuto));
  KivBasCsGuard guard(lock_);
  KIV_TRY(KivBasSyncThread::Start());
  started_ = accepting_ = true;
  return BAS_OK;
}

KivBasResult KivSetupActionQueue::Stop() {
  if (!started_) return BAS_E_NOT_INITIALIZED;
  KIV_TRACE_IF_FAILED(logger_, kError, KivBasSyncThread::Stop());
  started_ = false;
  return BAS_OK;
}

KivBasResult KivSetupActionQueue::Enqueue(KivBasStringView action, KivBasStringView json, KivBasStringView product) {
  KIV_TRACE_DEBUG(logger_, action, json, product);
  KivSetupActionItem item;
  KIV_TRY(item.action.Assign(action));
  KIV_TRY(item.json.Assign(json));
  KIV_TRY(item.product.Assign(product));
  KivBasCsGuard guard(lock_);
  if (!accepting_) return BAS_E_NOT_INITIALIZED;
  KIV_TRY(items_.PushBack(std::move(item)));
  // The command stays queued and runs at the next wake-up.
  KIV_TRY_TRACED(logger_, wake_.Set());
  return BAS_OK;
}

uint32_t KivSetupActionQueue::Run() {
  const KivBasResult result = Serve();
  if (Failed(result)) KIV_TRACE_ERROR(logger_, result);
  KivBasCsGuard guard(lock_);
  accepting_ = false;
  return ToUnsigned(result);
}

KivBasResult KivSetupActionQueue::Serve() {
  KivBasWaitSet events;
  KIV_TRY(events.Add(stop_event()));
  KIV_TRY(events.Add(wake_));
  for (bool stopping = false; !stopping;) {
    KivBasWaitHandle* signalled = nullptr;
    KIV_TRY(events.WaitAny(kInfinite, &signalled));
    stopping = signalled != &wake_;
    for (Items items = TakeAll(stopping); !items.IsEmpty(); items = TakeAll(stopping)) {
      for (const auto& [action, json, product] : items) {
        KIV_TRACE_DEBUG(logger_, action, json, product);
        handler_.HandleAction(action, json, product);
      }
    }
  }
  return BAS_OK;
}

// The queue closes in the moment that it is last found empty, so no command is accepted and then dropped.
KivSetupActionQueue::Items KivSetupActionQueue::TakeAll(bool stopping) {
  KivBasCsGuard guard(lock_);
  if (stopping && items_.IsEmpty()) accepting_ = false;
  return std::move(items_);
}
