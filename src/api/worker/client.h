#pragma once

#include "api/worker/requests.h"
#include "base/streams/memory_stream.h"
#include "ipc/comm/message_channel.h"
#include "log/trace_failure.h"

// The way to the worker: the engine's router, or a channel that a product's module has opened. It keeps either alive,
// is copied freely, and any thread may send.
class KivSetupWorkerRoute {
 public:
  KivSetupWorkerRoute(KivFmwMessageRouter* router) : router_(KivBasShare(router)) {}
  KivSetupWorkerRoute(KivFmwMessageChannel* channel) : channel_(KivBasShare(channel)) {}

  // Waits without limit. The answer is the failure of the way or else the worker's, and BAS_OK for every success. A
  // request that the worker did not take gives BAS_E_INVALID_DATA, as KivSetupCheckReplyCode tells.
  KivBasResult Send(KivNamedLogger logger, uint32_t code, KivBasByteView payload) const;

  template <typename Request>
  KivBasResult Send(KivNamedLogger logger, const Request& request) const {
    KivBasMemoryStream payload;
    KIV_TRY(KivSetupWritePayload(request, payload));
    return Send(logger, Request::kCode, payload.Bytes());
  }

 private:
  KivBasResult Exchange(uint32_t code, KivBasByteView payload, uint32_t& reply_code, KivBasStream& reply) const;

  KivBasRefPtr<KivFmwMessageRouter> router_;
  KivBasRefPtr<KivFmwMessageChannel> channel_;
};

// A reply whose status is not `expected` is no answer to the request `code`: BAS_E_INVALID_DATA. The code and the
// status are traced at error level to `logger`, since the caller sees only the result.
KivBasResult KivSetupCheckReplyCode(KivNamedLogger logger, uint32_t code, uint32_t reply_code, uint32_t expected);

// Sends one record of api/worker/requests.h and traces a failure.
template <typename Request>
KivBasResult KivSetupSendToWorker(const KivSetupWorkerRoute& route, KivNamedLogger logger, const Request& request) {
  KIV_TRY_TRACED(logger, route.Send(logger, request), Request::kCode);
  return BAS_OK;
}
