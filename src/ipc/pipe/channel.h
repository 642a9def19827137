#pragma once

#include "ipc/async/dispatcher_thread.h"
#include "ipc/async/request_queue.h"
#include "ipc/pipe/listener.h"

// The base of a server: its listeners, and the connections that came from them. Its owner calls StartChannel and
// StopChannel, one at a time; the work is done on the dispatcher thread, as is every call of a hook.
class KivFmwAsyncChannel : protected KivFmwAsyncRequestQueue,
                           protected KivFmwListenerOwner,
                           private KivFmwWaitHandler,
                           private KivFmwTimerHandler {
 protected:
  explicit KivFmwAsyncChannel(KivFmwAsyncDispatcherThread& thread)
      : KivFmwAsyncRequestQueue(thread.GetDispatcher()), thread_(thread), resume_timer_(Dispatcher().Timers()) {}

  KivBasResult InitializeChannel();
  // The listener stays the caller's.
  KivBasResult AddListener(KivFmwPipeListener& listener) { return listeners_.PushBack(&listener); }

  KivBasResult StartChannel();
  KivBasResult StopChannel();

  // Makes the handler of an accepted connection, or refuses it with a failure.
  virtual KivBasResult MakeConnectionContext(KivFmwPipeServerConnection& connection,
                                             KivBasRefPtr<KivFmwAsyncHandler>& context) = 0;
  // The listeners have stopped, and the connections are about to be closed.
  virtual void OnChannelStopping() {}

  void OnConnectionAccepted(KivBasRefPtr<KivFmwPipeServerConnection> connection, uint32_t listener_id) override;

 private:
  void OnListenerFailed(uint32_t listener_id, KivBasResult result) override;
  void OnTimer(void* argument) override;
  void OnSignalled(KivBasWaitHandle& stop_request) override;

  void OnStartPosted();
  KivBasResult StartListeners();
  void StopListeners();

  KivFmwAsyncDispatcherThread& thread_;
  KivBasPtrVector<KivFmwPipeListener> listeners_;
  KivFmwTimer resume_timer_;
  KivFmwAsyncMethodCall<KivFmwAsyncChannel, &KivFmwAsyncChannel::OnStartPosted> starter_{*this};
  KivBasEvent started_;
  KivBasEvent stop_request_;
  KivBasEvent stopped_;
  KivBasResult start_result_ = BAS_OK;
};
