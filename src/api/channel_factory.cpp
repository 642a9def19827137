#include "api/channel_factory.h"

KivBasResult KivSetupChannelFactory::GetObject(const GUID& interface_id, KivBasRefObject** object) {
  if (!object) return BAS_E_INVALIDARG;
  if (interface_id == kMessageChannelId) {
    KivBasRefPtr<KivFmwMessageChannel> channel;
    KIV_TRY(CreateMessageChannel(channel));
    *object = channel.Detach();
    return BAS_OK;
  }
  if (interface_id == kEventsHubId) {
    KivBasRefPtr<KivSetupApiEvents> hub;
    KIV_TRY(GetEventsHub(hub));
    *object = hub.Detach();
    return BAS_OK;
  }
  return BAS_E_NOT_FOUND;
}

KivBasResult KivSetupChannelFactory::CreateMessageChannel(KivBasRefPtr<KivFmwMessageChannel>& channel) {
  return router_ ? channel.Create(router_) : BAS_E_OUTOFMEMORY;
}

KivBasResult KivSetupChannelFactory::GetEventsHub(KivBasRefPtr<KivSetupApiEvents>& hub) {
  if (!hub_) return BAS_E_OUTOFMEMORY;
  hub = hub_;
  return BAS_OK;
}
