#include "ipc/comm/worker.h"

#include "base/sync/wait_set.h"

namespace {

KivBasResult WaitUnlessInterrupted(KivBasEvent& event, KivBasWaitHandle* extra, uint32_t timeout_ms) {
  if (!extra) return event.Wait(timeout_ms);
  KivBasWaitSet both;
  KIV_TRY(both.Add(event));
  KIV_TRY(both.Add(*extra));
  KivBasWaitHandle* signalled = nullptr;
  KIV_TRY(both.WaitAny(timeout_ms, &signalled));
  return signalled == extra ? FMW_W_INTERRUPTED : BAS_OK;
}

}  // namespace

void KivFmwCommWorker::Item::Finish(KivBasResult outcome) {
  if (!std::exchange(wanted, false)) return;
  result = outcome;
  if (finished) (void)finished->Set();
}

KivBasResult KivFmwCommWorker::Post(KivFmwCommEnvelope&& message) {
  KivBasRefPtr<Item> item;
  KIV_TRY(item.Create());
  item->message.Swap(message);
  return Enqueue(item);
}

KivBasResult KivFmwCommWorker::Send(KivFmwCommEnvelope&& message, uint32_t timeout_ms, KivBasWaitHandle* extra) {
  return SendAndWait(message, nullptr, timeout_ms, extra);
}

KivBasResult KivFmwCommWorker::Request(KivFmwCommEnvelope&& message, KivFmwCommEnvelope& reply, uint32_t timeout_ms,
                                       KivBasWaitHandle* extra) {
  return SendAndWait(message, &reply, timeout_ms, extra);
}

bool KivFmwCommWorker::IsConnected() const {
  KivBasCsGuard guard(lock_);
  return connected_;
}

KivBasResult KivFmwCommWorker::SendAndWait(KivFmwCommEnvelope& message, KivFmwCommEnvelope* reply, uint32_t timeout_ms,
                                           KivBasWaitHandle* extra) {
  KivBasRefPtr<Item> item;
  KivBasOwnerPtr<KivBasEvent> finished;
  KIV_TRY(item.Create());
  KIV_TRY(TakeEvent(finished));
  item->message.Swap(message);
  item->finished = finished.Get();
  item->reply = reply;

  KivBasResult result = Enqueue(item);
  if (Succeeded(result)) result = WaitUnlessInterrupted(*finished, extra, timeout_ms);

  KivBasCsGuard guard(lock_);
  if (Succeeded(result)) spare_event_ = std::move(finished);
  // An outcome that came just as the wait was given up still counts.
  if (!item->wanted) result = item->result;
  Withdraw(*item);
  return result;
}

KivBasResult KivFmwCommWorker::TakeEvent(KivBasOwnerPtr<KivBasEvent>& event) {
  KivBasCsGuard guard(lock_);
  event = std::move(spare_event_);
  guard.Leave();
  if (event) return BAS_OK;
  KIV_TRY(event.Create());
  return event->Create(KivBasEventReset::kAuto);
}

KivBasResult KivFmwCommWorker::Enqueue(const KivBasRefPtr<Item>& item) {
  KivBasCsGuard guard(lock_);
  if (!connected_) return FMW_E_NOT_CONNECTED;
  if (item->reply) {
    if (++last_id_ == KivFmwCommEnvelope::kNoId) ++last_id_;
    if (awaiting_reply_.Contains(last_id_)) return BAS_E_INVALID_DATA;
    item->message.kind = KivFmwCommEnvelope::Kind::kMessage;
    item->message.id = last_id_;
    KIV_TRY(awaiting_reply_.Insert(last_id_, item));
  }
  KIV_TRY(outgoing_.PushBack(item));
  if (outgoing_.Size() > 1) return BAS_OK;
  const KivBasResult result = Kick();
  if (Failed(result)) outgoing_.PopBack();
  return result;
}

// An item that is still queued is dropped when its turn comes.
void KivFmwCommWorker::Withdraw(Item& item) {
  item.wanted = false;
  const auto awaiting = awaiting_reply_.Find(item.message.id);
  if (awaiting && awaiting->value == &item) awaiting_reply_.EraseNode(awaiting);
}

void KivFmwCommWorker::SendNext() {
  KivBasCsGuard guard(lock_);
  while (!sending_ && !outgoing_.IsEmpty()) {
    Item& item = *outgoing_.Front();
    const KivBasResult result = item.wanted ? SendOne(item.message) : FMW_E_CANCELLED;
    sending_ = Succeeded(result);
    if (sending_) break;
    item.Finish(result);
    outgoing_.Erase(0);
  }
}

void KivFmwCommWorker::OnSendCompleted() {
  KivBasCsGuard guard(lock_);
  if (!std::exchange(sending_, false)) return;
  if (Item& item = *outgoing_.Front(); !item.reply) item.Finish(BAS_OK);
  outgoing_.Erase(0);
  SendNext();
}

KivBasResult KivFmwCommWorker::OnMessageReceived(KivBasByteView bytes) {
  KivBasByteReader reader(bytes, FMW_E_MORE_DATA_NEEDED);
  KivFmwCommMessageType type{};
  KIV_TRY(reader.Read(type));
  if (type != KivFmwCommMessageType::kEnvelope) return FMW_E_BAD_MESSAGE;
  KivBasOwnerPtr<KivFmwCommEnvelope> message;
  KIV_TRY(message.Create());
  KIV_TRY(message->ReadBody(reader));

  KivBasCsGuard guard(lock_);
  if (message->kind == KivFmwCommEnvelope::Kind::kReply) {
    TakeReply(*message);
    return BAS_OK;
  }
  KIV_TRY(incoming_.PushBack(std::move(message)));
  return incoming_.Size() == 1 ? delivery_due_.Set() : BAS_OK;
}

void KivFmwCommWorker::TakeReply(KivFmwCommEnvelope& reply) {
  const auto awaiting = awaiting_reply_.Find(reply.id);
  if (!awaiting || !awaiting->value->wanted) return;
  awaiting->value->reply->Swap(reply);
  awaiting->value->Finish(BAS_OK);
}

KivBasResult KivFmwCommWorker::Start() {
  KivBasCsGuard guard(lock_);
  if (connected_) return BAS_OK;
  if (delivery_due_.IsEmpty()) KIV_TRY(delivery_due_.Create(KivBasEventReset::kAuto));
  KIV_TRY(KivBasSyncThread::Start());
  connected_ = true;
  return BAS_OK;
}

KivBasResult KivFmwCommWorker::Stop() {
  KivBasCsGuard guard(lock_);
  if (std::exchange(connected_, false)) (void)delivery_due_.Set();
  for (const auto& item : outgoing_) item->Finish(FMW_E_NOT_CONNECTED);
  for (const auto& [id, item] : awaiting_reply_) item->Finish(FMW_E_NOT_CONNECTED);
  sending_ = false;
  outgoing_.Clear();
  awaiting_reply_.Clear();
  incoming_.Clear();
  guard.Leave();

  const KivBasResult result = KivBasSyncThread::Stop();
  OnStopped();
  return result;
}

uint32_t KivFmwCommWorker::Run() {
  OnStarted();
  while (const auto message = WaitForIncoming()) HandleIncoming(*message);
  return 0;
}

// Null once the worker is stopped.
KivBasOwnerPtr<KivFmwCommEnvelope> KivFmwCommWorker::WaitForIncoming() {
  KivBasCsGuard guard(lock_);
  while (connected_ && incoming_.IsEmpty()) {
    guard.Leave();
    if (Failed(delivery_due_.Wait())) return nullptr;
    (void)guard.Enter(lock_);
  }
  if (!connected_) return nullptr;
  KivBasOwnerPtr<KivFmwCommEnvelope> message = std::move(incoming_.Front());
  incoming_.Erase(0);
  return message;
}
