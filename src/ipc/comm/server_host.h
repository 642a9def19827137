#pragma once

#include "ipc/comm/host.h"
#include "ipc/pipe/channel.h"

// The host that listens. It serves one client at a time and refuses others meanwhile.
class KivFmwCommServerHost final : public KivFmwCommHost, private KivFmwAsyncChannel {
 public:
  KivFmwCommServerHost() : KivFmwAsyncChannel(KivFmwCommHost::thread_), listener_(Dispatcher(), *this, kListenerId) {}
  ~KivFmwCommServerHost() override { (void)Stop(); }

  using KivFmwCommHost::Initialize;
  KivBasResult ExpectPeer(uint32_t process_id) override;
  KivBasResult ExpectPeerLater() override;

 private:
  using Client = KivBasRefPtr<KivFmwPipeServerConnection>;
  static constexpr uint32_t kListenerId = 1;

  KivBasResult Configure(KivBasStringView name) override;
  KivBasResult OnStart(bool running) override { return running ? BAS_OK : StartChannel(); }
  KivBasResult OnStop() override { return StopChannel(); }

  // These run on the dispatcher thread.
  void OnConnectionAccepted(Client client, uint32_t listener_id) override;
  KivBasResult MakeConnectionContext(KivFmwPipeServerConnection& client,
                                     KivBasRefPtr<KivFmwAsyncHandler>& context) override;
  void OnConnectionEnded() override;
  void OnChannelStopping() override { held_.Clear(); }
  void ReviewClients();
  bool Decide(const Client& client);
  KivBasResult CheckClient(const Client& client);

  KivFmwPipeListener listener_;
  KivFmwAsyncMethodCall<KivFmwCommServerHost, &KivFmwCommServerHost::ReviewClients> review_{*this};
  Client served_;
  // Connected, but neither read from nor written to.
  KivBasVector<Client> held_;
};
