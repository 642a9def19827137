#pragma once

#include "api/module_object_host.h"
#include "api/worker/requests.h"
#include "base/object/owner_ptr.h"
#include "log/trace.h"

// Brings a product's object into the worker when the first request for its address arrives: it asks the engine which
// module serves that address, and hosts the object until Close. The session owns it; the router calls it on its
// threads.
class KivSetupEngineLink final : private KivFmwEndpointResolver {
 public:
  explicit KivSetupEngineLink(KivNamedLogger logger) : logger_(logger) {}
  ~KivSetupEngineLink();

  // `channel` is the worker's own endpoint. A second call changes nothing.
  KivBasResult Initialize(KivFmwMessageRouter* router, KivFmwMessageChannel* channel);
  // Closes the hosts in the order of their making, up to the first that fails. The router must have stopped.
  KivBasResult Close();

 private:
  KivBasResult ResolveEndpoint(KivBasStringView name) override;
  KivBasResult CallEngine101(KivBasStringView address, KivSetupProductApiQuery& answer);
  KivBasResult AddProductApiProxy(const KivSetupProductApiQuery& description);

  KivNamedLogger logger_;
  KivBasRefPtr<KivFmwMessageChannel> channel_;
  KivBasRefPtr<KivSetupChannelFactory> channel_factory_;
  KivFmwToken resolver_token_;  // Set by a successful Initialize.

  KivBasCriticalSection lock_;
  KivBasVector<KivBasOwnerPtr<KivFmwModuleObjectHost>> hosts_;
};
