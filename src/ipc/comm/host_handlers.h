#pragma once

#include <cstdint>

#include "base/result.h"

class KivFmwRouterMessage;

// Gets what arrives at a comm host, on the connection's delivery thread.
class KivFmwCommMessageHandler {
 public:
  // `reply_id` is 0 when the sender wants no reply.
  virtual KivBasResult HandleIncoming(const KivFmwRouterMessage& message, uint32_t reply_id) = 0;

 protected:
  ~KivFmwCommMessageHandler() = default;
};

// OnConnected comes before a connection's first message, OnDisconnected after its last.
class KivFmwCommConnectionHandler {
 public:
  virtual KivBasResult OnConnected() = 0;
  virtual KivBasResult OnDisconnected() = 0;

 protected:
  ~KivFmwCommConnectionHandler() = default;
};
