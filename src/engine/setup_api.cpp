#include "engine/setup_api.h"

#include "api/events_hub.h"
#include "api/names.h"
#include "engine/commander.h"
#include "engine/components/package_cfg_reader.h"
#include "engine/products/product_api_manager.h"
#include "engine/products/product_manager.h"
#include "engine/products/product_queries.h"
#include "engine/resource_holder.h"
#include "engine/start_state.h"
#include "engine/statistics/statistics_reporter.h"
#include "engine/variables.h"
#include "ipc/comm/message_channel.h"
#include "log/trace_failure.h"
#include "net/http/session.h"

namespace {

using CfgReader = KivBasRefPtr<KivSetupPackageCfgReader>;

KivBasResult CreateBackupReader(KivSetupVariables& variables, KivFmwMessageRouter& router, KivNamedLogger logger,
                                CfgReader& reader) {
  KivBasString path;
  KIV_TRY(SetupApiGetBackupPackageCfgPath(variables, path));
  KIV_TRY(reader.Create(&router, &variables));
  return SetupLoadBackupRecord(*reader, path, logger);
}

// The file outlives a run that crashed while writing it, and lists nothing that cannot be fetched again.
KivBasResult CreateTempReader(KivSetupVariables& variables, CfgReader& reader) {
  KivBasString path;
  KIV_TRY(SetupApiGetTempPackageCfgPath(variables, path));
  KIV_TRY(reader.Create());
  return Failed(reader->Load(path)) ? reader->StartEmpty(path) : BAS_OK;
}

}  // namespace

KivSetupApi::KivSetupApi(KivBasLockable* module_lock) : module_lock_(module_lock) {}

KivSetupApi::~KivSetupApi() = default;

int32_t KivSetupApi::Release() {
  return ReleaseWithFinish([this] { Finish(); });
}

KivBasResult KivSetupApi::Initialize() {
  if (ready_) return BAS_OK;
  KIV_TRY(subscribers_.Initialize());
  KIV_TRACE_IF_FAILED(logger_, kError, KivFmwHttpSession::Acquire(http_session_));
  KIV_TRY_TRACED(logger_, CreateResourceHolder());
  KIV_TRY_TRACED(logger_, holder_->GetEventsHub()->Subscribe(*this, hub_subscription_));
  KIV_TRY_TRACED(logger_, OpenEndpoint());
  KIV_TRY(product_manager_.Create());
  KIV_TRY_TRACED(logger_, product_manager_->Attach(holder_.Get()));
  KIV_TRY_TRACED(logger_, CreateStatisticsReporter(*holder_, statistics_));
  KIV_TRY(commander_.Create(*holder_));
  KIV_TRY_TRACED(logger_, commander_->Initialize());
  ready_ = true;
  return BAS_OK;
}

KivBasResult KivSetupApi::CreateResourceHolder() {
  KivBasRefPtr<KivSetupVariables> variables;
  KIV_TRY(variables.Create());
  KIV_TRY(variables->Initialize());
  KIV_TRACE_IF_FAILED(logger_, kError, SetupApiSetInitialVariables(*variables, logger_));

  KivBasRefPtr<KivFmwMessageRouter> router;
  KIV_TRY(router.Create());
  KIV_TRY(router->Initialize(KivFmwRouterRole::kServer, {}));
  KivBasRefPtr<KivSetupApiEvents> hub;
  KIV_TRY(hub.Create());
  KivBasRefPtr<KivFmwProductApiManager> products;
  KIV_TRY(products.Create(hub.Get()));
  KIV_TRY(products->Initialize(router.Get()));

  CfgReader package;
  KIV_TRY(package.Create());
  CfgReader backup;
  KIV_TRY(CreateBackupReader(*variables, *router, logger_, backup));
  CfgReader temp;
  KIV_TRY(CreateTempReader(*variables, temp));
  return holder_.Create(variables.Get(), hub.Get(), products.Get(), router.Get(), package.Get(), backup.Get(),
                        temp.Get());
}

KivBasResult KivSetupApi::OpenEndpoint() {
  KivFmwMessageRouter* const router = holder_->GetMessageRouter();
  KIV_TRY(channel_.Create(KivBasShare(router)));
  KIV_TRY(channel_->Initialize(kEngineEndpoint));
  KIV_TRY(channel_->Subscribe(*this, endpoint_subscription_));
  KIV_TRY(router->ExpectPeerLater());
  return router->Start();
}

void KivSetupApi::Finish() {
  if (!ready_) return;
  commander_->Shutdown();
  (void)holder_->GetProductApiManager()->UnloadAll();
  // A module that has leaked its channel must not keep the router's threads in a library that is about to go.
  KIV_TRACE_IF_FAILED(logger_, kError, holder_->GetMessageRouter()->Stop());
  if (commander_->ClaimInstance())
    KIV_TRACE_IF_FAILED(logger_, kInfo, SetupApiCleanupTempBase(*holder_->GetVariables()));
}

KivBasResult KivSetupApi::CheckReady() const {
  if (ready_) return BAS_OK;
  KIV_TRACE_ERROR(logger_, BAS_E_NOT_INITIALIZED);
  return BAS_E_NOT_INITIALIZED;
}

KivBasResult KivSetupApi::GetInfo(KivBasStringView name, KivBasStringView product, KivBasStringBuffer json) {
  KIV_TRACE_DEBUG(logger_, name, product);
  KIV_TRY(CheckReady());
  const KivBasResult result = commander_->GetInfo(name, product, json);
  KIV_TRACE_IF_FAILED(logger_, kError, result, name, product);
  return result;
}

KivBasResult KivSetupApi::SetParam(KivBasStringView name, KivBasStringView json, KivBasStringView product) {
  KIV_TRACE_DEBUG(logger_, name, json, product);
  KIV_TRY(CheckReady());
  const KivBasResult result = commander_->SetParam(name, json, product);
  KIV_TRACE_IF_FAILED(logger_, kError, result, name, product);
  return result;
}

KivBasResult KivSetupApi::RunCommand(KivBasStringView name, KivBasStringView json, KivBasStringView product) {
  KIV_TRACE_DEBUG(logger_, name, json, product);
  KIV_TRY(CheckReady());
  if (name == kCommandCancel) return Cancel();
  KIV_TRY_TRACED(logger_, commander_->RunCommand(name, json, product), name, product);
  return BAS_OK;
}

KivBasResult KivSetupApi::Cancel() {
  KIV_TRACE_INFO(logger_, kCommandCancel);
  KIV_TRACE_IF_FAILED(logger_, kError, holder_->GetVariables()->SetBool(svCanceled, true));
  KIV_TRACE_IF_FAILED(logger_, kError, holder_->GetEventsHub()->Broadcast({}, kEventCancel, {}));
  return BAS_OK;
}

KivBasResult KivSetupApi::Subscribe(KivSetupEventSink& sink, KivSetupSubscription& token) {
  KIV_TRY(CheckReady());
  return subscribers_.Add(*this, sink, token);
}

KivBasResult KivSetupApi::Unsubscribe(KivBasRefObject* token) {
  KIV_TRY(CheckReady());
  return subscribers_.Remove(token);
}

KivBasResult KivSetupApi::OnEvent(KivBasStringView source, KivBasStringView name, KivBasStringView json) {
  return subscribers_.Deliver(source, name, json);
}

KivBasResult KivSetupApi::HandleRequest(KivBasStringView source, uint32_t code, KivBasByteView payload,
                                        uint32_t& reply_code, KivBasStream& reply) {
  KIV_TRY_TRACED(logger_,
                 SetupAnswerProductApiQuery(*holder_->GetProductApiManager(), code, payload, reply_code, reply), source,
                 code);
  return BAS_OK;
}
