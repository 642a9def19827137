#include "ipc/comm/connection.h"

#include "ipc/comm/host.h"

KivBasResult KivFmwCommConnection::OnProtocolInitialized() {
  KIV_TRY(Start());
  KIV_TRY(host_.OnConnectionEstablished());
  KIV_TRY(ArmWakeUp());
  return ScheduleChunkRead();
}

KivBasResult KivFmwCommConnection::OnProtocolMessage(KivBasByteView message) {
  KIV_TRY(OnMessageReceived(message));
  return ScheduleChunkRead();
}

KivBasResult KivFmwCommConnection::OnProtocolMessageSent() {
  OnSendCompleted();
  return BAS_OK;
}

KivBasResult KivFmwCommConnection::OnWokenUp() {
  KIV_TRY(delivery_failure_.load());
  SendNext();
  return ArmWakeUp();
}

void KivFmwCommConnection::OnDisconnected(KivBasResult /*result*/) {
  host_.OnConnectionEnded();
  (void)Stop();
}

void KivFmwCommConnection::OnStarted() { host_.NotifyConnected(); }

void KivFmwCommConnection::OnStopped() { host_.NotifyDisconnected(); }

// The peer may wait without limit, so a request that gets no answer must end the connection.
void KivFmwCommConnection::HandleIncoming(const KivFmwCommEnvelope& envelope) {
  KivFmwRouterMessage message;
  KivBasResult result = envelope.ReadContent(message);
  if (Succeeded(result)) result = host_.DispatchMessage(message, envelope.id);
  if (Succeeded(result) || envelope.id == KivFmwCommEnvelope::kNoId) return;
  delivery_failure_.store(result);
  (void)WakeUp();
}

// The keystream has moved on over bytes that the peer will never see, so nothing after them could be understood.
KivBasResult KivFmwCommConnection::SendOne(const KivFmwCommEnvelope& envelope) {
  const KivBasResult result = ScheduleMessage(envelope);
  if (Succeeded(result)) return result;
  CloseWithError(result);
  return FMW_E_NOT_CONNECTED;
}

KivBasResult KivFmwCommClientConnection::CheckServer(KivFmwStreamExtension& stream) {
  return host_.CheckPeer(stream, &KivFmwStreamExtension::GetServerProcessId);
}
