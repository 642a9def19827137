#pragma once

#include "ipc/comm/request_handler.h"
#include "ipc/comm/router.h"

// One named endpoint of a router: it passes the requests for its name to its one subscriber, and sends under that
// name. Any thread may call it once it is initialised; before that the answer is BAS_E_NOT_INITIALIZED.
class KivFmwMessageChannel : public KivBasRefObject {
 public:
  explicit KivFmwMessageChannel(KivBasRefPtr<KivFmwMessageRouter> router) : router_(std::move(router)) {}
  ~KivFmwMessageChannel() override;

  // FMW_E_ALREADY_REGISTERED when the router has that name already.
  virtual KivBasResult Initialize(KivBasStringView name);
  // Releasing the token unsubscribes, and waits for a call of the handler that is under way.
  virtual KivBasResult Subscribe(KivFmwRequestHandler& handler, KivFmwToken& token);

  // The three kinds of the router's Send.
  virtual KivBasResult SendRequest(KivBasStringView target, uint32_t code, KivBasByteView payload, uint32_t& reply_code,
                                   KivBasStream& reply, uint32_t timeout_ms);
  virtual KivBasResult SendMessage(KivBasStringView target, uint32_t code, KivBasByteView payload, uint32_t timeout_ms);
  virtual KivBasResult PostMessage(KivBasStringView target, uint32_t code, KivBasByteView payload);

  // The router calls these two, also while the destructor waits to unregister, which is why they are not virtual.
  KivBasResult HandleRequest(KivBasStringView source, uint32_t code, KivBasByteView payload, uint32_t& reply_code,
                             KivBasStream& reply);
  KivBasResult OnConnectionChanged(bool connected);

 private:
  KivBasResult Send(KivFmwSendKind kind, KivBasStringView target, uint32_t code, KivBasByteView payload,
                    uint32_t* reply_code, KivBasStream* reply, uint32_t timeout_ms);
  void Unsubscribe();

  const KivBasRefPtr<KivFmwMessageRouter> router_;
  KivBasString name_;
  std::atomic<bool> initialized_ = false;
  KivBasCriticalSection lock_;
  KivFmwRequestHandler* subscriber_ = nullptr;
};
