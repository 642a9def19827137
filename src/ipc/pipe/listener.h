#pragma once

#include "ipc/async/dispatcher.h"
#include "ipc/pipe/connections.h"

class KivFmwPipeListener;

// Is told, on the dispatcher thread, what its listeners bring. What it does not keep is closed.
class KivFmwListenerOwner {
 public:
  virtual void OnPipeAccepted(KivBasOwnerPtr<KivFmwNamedPipeServer> /*pipe*/, uint32_t /*listener_id*/) {}
  virtual void OnConnectionAccepted(KivBasRefPtr<KivFmwPipeServerConnection> connection, uint32_t listener_id) = 0;
  // The listener rests until it is resumed, which must not be done from inside this call.
  virtual void OnListenerFailed(uint32_t listener_id, KivBasResult result) = 0;

 protected:
  ~KivFmwListenerOwner() = default;
};

// Has a say in which clients a listener hands over, and outlives the pipes that it has admitted.
class KivFmwPipeAcceptor {
 public:
  virtual KivBasResult OnAccept(KivFmwPipeListener& listener, uint32_t acceptance_data) = 0;
  // An admitted pipe is gone.
  virtual void OnRelease() = 0;

 protected:
  ~KivFmwPipeAcceptor() = default;
};

// Keeps one instance of a pipe waiting, and hands each one that a client has connected to over to its owner. Once it
// is started only the dispatcher thread may call it.
class KivFmwPipeListener final : private KivFmwWaitHandler {
 public:
  enum class Mode { kConnections, kBarePipes };

  KivFmwPipeListener(KivFmwAsyncDispatcher& dispatcher, KivFmwListenerOwner& owner, uint32_t id)
      : dispatcher_(dispatcher), owner_(owner), id_(id) {}
  ~KivFmwPipeListener() { Stop(); }

  KivBasResult Configure(KivFmwPipeServerSettings settings);
  void SetAcceptor(KivFmwPipeAcceptor* acceptor, uint32_t acceptance_data = 1) {
    acceptor_ = acceptor;
    acceptance_data_ = acceptance_data;
  }

  KivBasResult Start(Mode mode);
  void Resume();
  void Stop();
  // Gives up the waiting instance. Listening goes on with Resume.
  void ClosePending();

  uint32_t Id() const { return id_; }

 private:
  class Instance final : public KivFmwNamedPipeServer {
   public:
    ~Instance() override {
      if (acceptor) acceptor->OnRelease();
    }

    KivFmwPipeAcceptor* acceptor = nullptr;
  };

  void OnSignalled(KivBasWaitHandle& object) override;
  void ListenAfter(KivBasResult result);
  KivBasResult Listen();
  KivBasResult CreateWaitingInstance();
  KivBasResult HandOver();
  void UnregisterListen();

  KivFmwAsyncDispatcher& dispatcher_;
  KivFmwListenerOwner& owner_;
  const uint32_t id_;
  KivFmwPipeAcceptor* acceptor_ = nullptr;
  uint32_t acceptance_data_ = 1;
  KivBasRefPtr<KivFmwPipeInstanceSettings> settings_;
  Mode mode_ = Mode::kConnections;
  bool enabled_ = false;

  KivBasOwnerPtr<Instance> waiting_;
  KivFmwAsyncOperation listen_;
  bool registered_ = false;
};
