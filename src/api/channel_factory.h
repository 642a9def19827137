#pragma once

#include "api/events_hub.h"
#include "base/native/windows.h"
#include "ipc/comm/message_channel.h"

inline constexpr GUID kMessageChannelId{0xDF9748B4, 0xB00D, 0xB348, {0xBC, 0x5D, 0x9D, 0x64, 0xA8, 0xBA, 0xBF, 0xC1}};
inline constexpr GUID kEventsHubId{0x67FE1A51, 0x1D8D, 0x2F47, {0xAB, 0x54, 0x4B, 0xDE, 0x6F, 0x72, 0x7D, 0xFA}};

// What a product's module is given to reach the other process and to raise events. Its host and the modules share it,
// on any thread. Asking for something that it was made without gives BAS_E_OUTOFMEMORY; the worker's has no hub.
class KivSetupChannelFactory : public KivBasRefObject {
 public:
  KivSetupChannelFactory(KivBasRefPtr<KivSetupApiEvents> hub, KivBasRefPtr<KivFmwMessageRouter> router)
      : router_(std::move(router)), hub_(std::move(hub)) {}

  // One of the two below by its id, with a reference for the caller. Another id gives BAS_E_NOT_FOUND.
  virtual KivBasResult GetObject(const GUID& interface_id, KivBasRefObject** object);
  // A new channel, which the caller initialises with an endpoint name of its own.
  virtual KivBasResult CreateMessageChannel(KivBasRefPtr<KivFmwMessageChannel>& channel);
  virtual KivBasResult GetEventsHub(KivBasRefPtr<KivSetupApiEvents>& hub);

 private:
  const KivBasRefPtr<KivFmwMessageRouter> router_;
  const KivBasRefPtr<KivSetupApiEvents> hub_;
};
