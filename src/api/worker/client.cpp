#include "api/worker/client.h"

#include "base/sync/timeout.h"

KivBasResult KivSetupWorkerRoute::Send(KivNamedLogger logger, uint32_t code, KivBasByteView payload) const {
  uint32_t reply_code = 0;
  KivBasMemoryStream reply;
  KIV_TRY(Exchange(code, payload, reply_code, reply));
  KIV_TRY(KivSetupCheckReplyCode(logger, code, reply_code, kWorkerReplyCode));

  KivBasResult outcome = BAS_OK;
  KIV_TRY(KivSetupPayloadReader(reply.Bytes())(outcome));
  return Failed(outcome) ? outcome : BAS_OK;
}

KivBasResult KivSetupWorkerRoute::Exchange(uint32_t code, KivBasByteView payload, uint32_t& reply_code,
                                           KivBasStream& reply) const {
  if (channel_) return channel_->SendRequest(kWorkerEndpoint, code, payload, reply_code, reply, kInfinite);
  if (!router_) return BAS_E_NOT_INITIALIZED;
  return router_->Send(KivFmwSendKind::kRequest, kWorkerEndpoint, kEngineEndpoint, code, payload, &reply_code, &reply,
                       kInfinite);
}

KivBasResult KivSetupCheckReplyCode(KivNamedLogger logger, uint32_t code, uint32_t reply_code, uint32_t expected) {
  if (reply_code == expected) return BAS_OK;
  KIV_TRACE_ERROR(logger, BAS_E_INVALID_DATA, code, reply_code);
  return BAS_E_INVALID_DATA;
}
