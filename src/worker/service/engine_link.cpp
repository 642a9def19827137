#include "worker/service/engine_link.h"

#include <bit>

#include "api/worker/client.h"
#include "base/streams/memory_stream.h"
#include "base/sync/timeout.h"
#include "base/text/text_compare.h"
#include "log/trace_failure.h"

namespace {

// The loader adds the extension, which a product may have written already.
KivBasStringView ModuleNameOf(KivBasStringView binary) {
  constexpr KivBasStringView kExtension = L".dll";
  const bool has_extension = KivBasEqualsNoCase(binary.Right(kExtension.Length()), kExtension);
  return has_extension ? binary.Left(binary.Length() - kExtension.Length()) : binary;
}

}  // namespace

KivSetupEngineLink::~KivSetupEngineLink() {
  if (resolver_token_) KIV_TRACE_IF_FAILED(logger_, kError, Close());
  resolver_token_.Reset();
}

KivBasResult KivSetupEngineLink::Initialize(KivFmwMessageRouter* router, KivFmwMessageChannel* channel) {
  if (resolver_token_) return BAS_OK;
  if (!router || !channel) return BAS_E_INVALIDARG;
  KIV_TRY(lock_.Initialize());
  channel_ = KivBasShare(channel);
  KIV_TRY(channel_factory_.Create(nullptr, KivBasShare(router)));
  return router->SetEndpointResolver(this, resolver_token_);
}

KivBasResult KivSetupEngineLink::Close() {
  if (!resolver_token_) return BAS_E_NOT_INITIALIZED;
  KivBasCsGuard guard(lock_);
  for (const auto& host : hosts_) KIV_TRY(host->Close());
  hosts_.Clear();
  return BAS_OK;
}

KivBasResult KivSetupEngineLink::ResolveEndpoint(KivBasStringView name) {
  KivSetupProductApiQuery description;
  KIV_TRY_TRACED(logger_, CallEngine101(name, description), name);
  KIV_TRY_TRACED(logger_, AddProductApiProxy(description), description.path, description.binary32bit);
  return BAS_OK;
}

KivBasResult KivSetupEngineLink::CallEngine101(KivBasStringView address, KivSetupProductApiQuery& answer) {
  constexpr uint32_t kCode = KivSetupProductApiQuery::kCode;
  KivSetupProductApiQuery query;
  KivBasMemoryStream payload;
  KIV_TRY(query.address.Assign(address));
  KIV_TRY(KivSetupWritePayload(query, payload));

  uint32_t reply_code = 0;
  KivBasMemoryStream reply;
  KIV_TRY(channel_->SendRequest(kEngineEndpoint, kCode, payload.Bytes(), reply_code, reply, kInfinite));
  KIV_TRY(KivSetupCheckReplyCode(logger_, kCode, reply_code, kCode));
  return KivSetupReadPayload(reply.Bytes(), answer);
}

KivBasResult KivSetupEngineLink::AddProductApiProxy(const KivSetupProductApiQuery& description) {
  const KivFmwModuleDescriptor module{.module_name = ModuleNameOf(description.binary32bit),
                                      .class_id = std::bit_cast<GUID>(description.guid)};
  KivBasOwnerPtr<KivFmwModuleObjectHost> host;
  KIV_TRY(host.Create());
  KIV_TRY(host->Create(module, description.path));
  KIV_TRY(host->Connect(channel_factory_));

  KivBasCsGuard guard(lock_);
  return hosts_.PushBack(std::move(host));
}
