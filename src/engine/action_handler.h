#pragma once

#include "base/text/string_buffer.h"

// Carries out the engine's commands, one at a time. How one ended is told by its events alone.
class KivSetupActionHandler {
 public:
  // An empty product addresses the engine.
  virtual void HandleAction(KivBasStringView action, KivBasStringView json, KivBasStringView product) = 0;

 protected:
  ~KivSetupActionHandler() = default;
};

// Answers the engine's queries and takes its parameters, on any thread.
class KivSetupInfoProvider {
 public:
  virtual KivBasResult GetInfo(KivBasStringView name, KivBasStringView product, KivBasStringBuffer json) = 0;
  virtual KivBasResult SetParam(KivBasStringView name, KivBasStringView json, KivBasStringView product) = 0;

 protected:
  ~KivSetupInfoProvider() = default;
};
