#pragma once

#include "base/containers/byte_view.h"
#include "base/streams/stream.h"
#include "base/text/string_view.h"

// Serves the requests for one endpoint. The calls come one at a time, on threads of the router. They may send, and
// wait for replies, but must not start, stop or close the router nor release it or their channel.
class KivFmwRequestHandler {
 public:
  // `reply_code` starts as 0. After a failure the requester gets code 0 and no payload.
  virtual KivBasResult HandleRequest(KivBasStringView source, uint32_t code, KivBasByteView payload,
                                     uint32_t& reply_code, KivBasStream& reply) = 0;
  virtual KivBasResult OnConnected() { return BAS_OK; }
  // Also comes when a connection could not be made or its handshake failed, and when the router is stopped.
  virtual KivBasResult OnDisconnected() { return BAS_OK; }

 protected:
  ~KivFmwRequestHandler() = default;
};
