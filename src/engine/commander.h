#pragma once

#include "base/object/ref_ptr.h"
#include "engine/action_handler.h"
#include "engine/action_queue.h"
#include "engine/environment_check.h"

class KivSetupResourceHolder;
class KivSetupWorkerProcess;

// Behind the engine's interface: answers queries and takes parameters on the caller's thread, and runs commands on its
// queue's. What is addressed to a product goes to that product's module. The engine owns it, and calls nothing else
// before Initialize has succeeded.
class KivSetupCommander final : public KivSetupInfoProvider, private KivSetupActionHandler {
 public:
  explicit KivSetupCommander(KivSetupResourceHolder& holder);
  ~KivSetupCommander();

  KivBasResult Initialize();
  // Runs what is still queued, and then stops the worker.
  void Shutdown();

  // An unknown name gives BAS_E_INVALIDARG.
  KivBasResult GetInfo(KivBasStringView name, KivBasStringView product, KivBasStringBuffer json) override;
  KivBasResult SetParam(KivBasStringView name, KivBasStringView json, KivBasStringView product) override;
  KivBasResult RunCommand(KivBasStringView name, KivBasStringView json, KivBasStringView product) {
    return queue_.Enqueue(name, json, product);
  }

  // False when another setup runs. Otherwise none can while the commander lives.
  bool ClaimInstance() { return environment_.ClaimInstance(); }

 private:
  KivBasResult Answer(KivBasStringView name, KivBasVariant& body);
  KivBasResult AnswerEnvironmentCheck(KivBasVariant& body);
  KivBasResult SetInstallBasePath(KivBasStringView json);

  void HandleAction(KivBasStringView action, KivBasStringView json, KivBasStringView product) override;
  KivBasResult RunAction(KivBasStringView action, KivBasStringView json);
  KivBasResult PrepareSetup(KivBasStringView json);
  KivBasResult RestartSystem(KivBasStringView json);
  KivBasResult RunPackage(KivBasStringView json);

  const KivNamedLogger logger_{L".COMMANDER"};
  KivSetupResourceHolder& holder_;
  KivSetupEnvironmentCheck environment_{logger_};
  KivBasRefPtr<KivSetupWorkerProcess> worker_;
  KivSetupActionQueue queue_{*this};
};
