#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

#include "base/streams/memory_stream.h"
#include "ipc/comm/message_channel.h"

// Far longer than anything takes: it only turns a hang into a failure.
inline constexpr uint32_t kPatienceMs = 120'000;

// Counts how often something has happened, for another thread to wait on.
class Occurrences {
 public:
  void Add() {
    const std::lock_guard lock(mutex_);
    ++count_;
    changed_.notify_all();
  }

  bool Await(int count = 1) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(kPatienceMs), [&] { return count_ >= count; });
  }

  int Count() {
    const std::lock_guard lock(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

struct Reply {
  KivBasResult result = BAS_OK;
  uint32_t code = 0xBAD;
  std::string payload;
};

// A router with one subscribed channel, named as in the setup: "setup" on the server and "worker" on the client.
class Endpoint : public KivFmwRequestHandler {
 public:
  enum Code : uint32_t {
    kEcho = 1,
    kAskBack = 2,  // Has the requester echo the payload, and answers with that.
    kFail = 3,
    kBlock = 4,  // Tells the requester with a kNote, and answers once `unblocked` has happened.
    kNote = 5,
    kDone = 200,
  };

  explicit Endpoint(KivFmwRouterRole role) : role_(role) {}
  virtual ~Endpoint() {
    unblocked.Add();
    router->Close();
  }

  KivBasResult Open(KivBasStringView pipe_name = {}) {
    KIV_TRY(router->Initialize(role_, pipe_name));
    KIV_TRY(router->GetName(pipe));
    KIV_TRY(channel->Initialize(IsServer() ? L"setup" : L"worker"));
    return channel->Subscribe(*this, token);
  }

  KivBasResult Start(KivBasStringView pipe_name = {}) {
    KIV_TRY(Open(pipe_name));
    return router->Start();
  }

  Reply Ask(uint32_t code, const std::string& payload = {}, uint32_t timeout_ms = kPatienceMs) {
    return AskOf(IsServer() ? L"worker" : L"setup", code, payload, timeout_ms);
  }

  Reply AskOf(KivBasStringView target, uint32_t code, const std::string& payload = {},
              uint32_t timeout_ms = kPatienceMs) {
    Reply reply;
    KivBasMemoryStream stream;
    reply.result = channel->SendRequest(target, code, payload, reply.code, stream, timeout_ms);
    reply.payload.assign(stream.Bytes().begin(), stream.Bytes().end());
    return reply;
  }

  KivBasResult HandleRequest(KivBasStringView source, uint32_t code, KivBasByteView payload, uint32_t& reply_code,
                             KivBasStream& reply) override {
    if (code == kAskBack) return channel->SendRequest(source, kEcho, payload, reply_code, reply, kPatienceMs);
    if (code == kNote) {
      notes.append(payload.begin(), payload.end());
      noted.Add();
    }
    if (code == kBlock) {
      KIV_TRY(channel->PostMessage(source, kNote, {}));
      unblocked.Await();
    }
    reply_code = kDone;
    KIV_TRY(reply.Write(payload.Data(), payload.Size()));
    return code == kFail ? BAS_E_FAIL : BAS_OK;
  }

  KivBasResult OnConnected() override {
    connected.Add();
    return BAS_OK;
  }

  KivBasResult OnDisconnected() override {
    disconnected.Add();
    return BAS_OK;
  }

  Occurrences connected, disconnected, noted, unblocked;
  std::string notes;
  KivBasString pipe;
  KivBasRefPtr<KivFmwMessageRouter> router = KivBasMakeRef<KivFmwMessageRouter>();
  KivBasRefPtr<KivFmwMessageChannel> channel = KivBasMakeRef<KivFmwMessageChannel>(router);
  KivFmwToken token;

 private:
  bool IsServer() const { return role_ == KivFmwRouterRole::kServer; }

  KivFmwRouterRole role_;
};

struct Server : Endpoint {
  Server() : Endpoint(KivFmwRouterRole::kServer) {}
};

struct Client : Endpoint {
  Client() : Endpoint(KivFmwRouterRole::kClient) {}
};
