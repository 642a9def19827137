#include "ipc/comm/server_host.h"

KivBasResult KivFmwCommServerHost::Configure(KivBasStringView name) {
  KivFmwPipeServerSettings settings;
  KIV_TRY(settings.SetDefaults(name));
  KIV_TRY(listener_.Configure(std::move(settings)));
  KIV_TRY(InitializeChannel());
  return AddListener(listener_);
}

KivBasResult KivFmwCommServerHost::ExpectPeer(uint32_t process_id) {
  KIV_TRY(KivFmwCommHost::ExpectPeer(process_id));
  return Dispatcher().Post(review_);
}

KivBasResult KivFmwCommServerHost::ExpectPeerLater() {
  AwaitPeerId();
  return BAS_OK;
}

void KivFmwCommServerHost::OnConnectionAccepted(Client client, uint32_t /*listener_id*/) {
  if (Succeeded(held_.PushBack(std::move(client)))) ReviewClients();
}

void KivFmwCommServerHost::ReviewClients() {
  if (served_) {
    const KivBasResult verdict = CheckClient(served_);
    if (Failed(verdict)) served_->Close(verdict);
  }
  held_.EraseIf([this](const Client& client) { return Decide(client); });
}

// False while the client has to wait: for the expected id, or for the last bytes of a client that has already left.
bool KivFmwCommServerHost::Decide(const Client& client) {
  const KivBasResult verdict = CheckClient(client);
  if (Failed(verdict)) return true;
  if (verdict == FMW_S_PENDING || (served_ && served_->Stream().HasPeerLeft())) return client->Stream().HasPeerLeft();
  KivFmwAsyncChannel::OnConnectionAccepted(client, kListenerId);
  return true;
}

KivBasResult KivFmwCommServerHost::CheckClient(const Client& client) {
  return CheckPeer(client->Extension(), &KivFmwStreamExtension::GetClientProcessId);
}

KivBasResult KivFmwCommServerHost::MakeConnectionContext(KivFmwPipeServerConnection& client,
                                                         KivBasRefPtr<KivFmwAsyncHandler>& context) {
  KivBasRefPtr<KivFmwCommConnection> connection;
  KIV_TRY(connection.Create<KivFmwCommServerConnection>(*this));
  KIV_TRY(Occupy(connection));
  served_ = KivBasShare(&client);
  context = connection;
  return BAS_OK;
}

void KivFmwCommServerHost::OnConnectionEnded() {
  KivFmwCommHost::OnConnectionEnded();
  served_.Reset();
  if (!held_.IsEmpty()) (void)Dispatcher().Post(review_);
}
