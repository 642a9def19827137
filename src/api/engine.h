#pragma once

#include "api/event_sink.h"
#include "base/text/string_buffer.h"

// An object that is driven by names (api/names.h) and JSON texts (api/json/), from any thread. `product` addresses that
// product's module, and the object itself when it is empty.
class KivFmwApiObject : public KivBasRefObject {
 public:
  virtual KivBasResult GetInfo(KivBasStringView name, KivBasStringView product, KivBasStringBuffer json) = 0;
  virtual KivBasResult SetParam(KivBasStringView name, KivBasStringView json, KivBasStringView product) = 0;
  // Answers whether the command was queued; how it ended comes as an event. Only "cancel" runs on the caller's thread.
  virtual KivBasResult RunCommand(KivBasStringView name, KivBasStringView json, KivBasStringView product) = 0;
  virtual KivBasResult Subscribe(KivSetupEventSink& sink, KivSetupSubscription& token) = 0;
};

// What kivsetupapix.dll hands out, already initialised, for kEngineClassId. The last Release waits for the queued
// commands, so it must not come from a sink; subscriptions keep the engine alive.
class KivSetupEngine : public KivFmwApiObject {
 public:
  virtual KivBasResult Initialize() = 0;
  // BAS_S_NOT_FOUND for a token that is not subscribed.
  virtual KivBasResult Unsubscribe(KivBasRefObject* token) = 0;
};
