#pragma once

#include "api/engine.h"
#include "api/subscribers.h"
#include "base/object/module_lock_ref.h"
#include "base/object/owner_ptr.h"
#include "ipc/comm/registration.h"
#include "ipc/comm/request_handler.h"
#include "log/trace.h"

class KivFmwHttpSession;
class KivFmwMessageChannel;
class KivSetupCommander;
class KivSetupProductManager;
class KivSetupResourceHolder;
class KivSetupStatisticsReporter;

// The engine: it builds and owns all its parts, passes calls to the commander and events to its subscribers, and tells
// the worker where a product's module lies. Any thread may call it; before Initialize has succeeded the answer is
// BAS_E_NOT_INITIALIZED.
class KivSetupApi final : public KivSetupEngine, private KivFmwRequestHandler, private KivSetupEventSink {
 public:
  // The lock, which may be null, is held for as long as the engine lives.
  explicit KivSetupApi(KivBasLockable* module_lock);
  ~KivSetupApi() override;

  int32_t Release() override;
  KivBasResult Initialize() override;

  KivBasResult GetInfo(KivBasStringView name, KivBasStringView product, KivBasStringBuffer json) override;
  KivBasResult SetParam(KivBasStringView name, KivBasStringView json, KivBasStringView product) override;
  KivBasResult RunCommand(KivBasStringView name, KivBasStringView json, KivBasStringView product) override;
  KivBasResult Subscribe(KivSetupEventSink& sink, KivSetupSubscription& token) override;
  KivBasResult Unsubscribe(KivBasRefObject* token) override;

 private:
  KivBasResult CreateResourceHolder();
  KivBasResult OpenEndpoint();
  KivBasResult CheckReady() const;
  KivBasResult Cancel();
  void Finish();

  KivBasResult OnEvent(KivBasStringView source, KivBasStringView name, KivBasStringView json) override;
  KivBasResult HandleRequest(KivBasStringView source, uint32_t code, KivBasByteView payload, uint32_t& reply_code,
                             KivBasStream& reply) override;

  // Each member may use those above it, and so ends before them.
  const KivBasModuleLockRef module_lock_;
  const KivNamedLogger logger_{L".SETUPAPI"};
  // Held for the run, so that its downloads and reports go over the connections that those before them opened.
  KivBasRefPtr<KivFmwHttpSession> http_session_;
  KivSetupSubscribers subscribers_;
  KivSetupSubscription hub_subscription_;
  KivBasRefPtr<KivSetupResourceHolder> holder_;
  KivBasRefPtr<KivSetupProductManager> product_manager_;
  KivBasRefPtr<KivSetupStatisticsReporter> statistics_;
  KivBasRefPtr<KivFmwMessageChannel> channel_;
  KivFmwToken endpoint_subscription_;
  KivBasOwnerPtr<KivSetupCommander> commander_;
  bool ready_ = false;
};
