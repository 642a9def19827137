/*
 * Runs the dispatcher thread for as long as the host is started, and hands it a pipe connection
 * paired with a protocol handler. OnStop closes the connections first and then ends the thread.
 */
#include "ipc/comm/client_host.h"

#include "ipc/pipe/connections.h"

KivBasResult KivFmwCommClientHost::Configure(KivBasStringView name) {
  KIV_TRY(name_.Assign(name));
  return queue_.Initialize();
}

KivBasResult KivFmwCommClientHost::OnStart(bool running) {
  if (!running) KIV_TRY(thread_.Start());
  const KivBasResult result = Connect();
  // Only a thread that this call started is stopped again.
  if (Failed(result) && !running) (void)thread_.Stop();
  return result;
}

KivBasResult KivFmwCommClientHost::Connect() {
  KivBasRefPtr<KivFmwCommConnection> connection;
  if (Succeeded(GetConnection(connection))) return BAS_OK;

  KivBasRefPtr<KivFmwPipeClientConnection> pipe;
  KIV_TRY(pipe.Create());
  KIV_TRY(pipe->SetConnectParameters(name_, KivFmwPipeAccess::kReadWrite));
  KIV_TRY(connection.Create<KivFmwCommClientConnection>(*this));
  KIV_TRY(Occupy(connection));
  const KivBasResult result = queue_.Add(pipe, connection);
  if (Failed(result)) OnConnectionEnded();
  return result;
}

KivBasResult KivFmwCommClientHost::OnStop() {
  // This must come before the thread stops, since the dispatcher thread does the closing.
  const bool shut_down = Succeeded(queue_.Shutdown());
  KIV_TRY(thread_.Stop());
  // The dispatcher could not be asked, and no sender may be left waiting.
  if (!shut_down) queue_.CancelAll();
  return BAS_OK;
}
