#pragma once

#include "api/json/event_bodies.h"
#include "api/options/command_line.h"
#include "engine/action_handler.h"
#include "engine/prepare/sub_actions.h"

class KivFmwProductApiManager;
class KivSetupResourceHolder;
class KivSetupVariables;
class KivSetupWorkerProcess;

// The action "prepare": reads the command line, checks the machine, gets the setup's files and the products ready, and
// tells the bootstrap what to do next. It lives for one action, on the action queue's thread.
class KivSetupDirector {
 public:
  KivSetupDirector(KivSetupResourceHolder& holder, KivSetupInfoProvider& info, KivSetupActionHandler& actions,
                   KivSetupWorkerProcess& worker);

  // Ends with "prepare_finished" whatever happens.
  KivBasResult Prepare(KivBasStringView json);

 private:
  KivBasResult PrepareSequence(KivBasStringView json);
  KivBasResult CheckEnvironment();
  KivBasResult SettleLastRun();
  KivBasResult StartSettlingWorker(bool journal);
  KivBasResult AnswerReloadOfSettledEngine();
  KivBasResult DeleteRestartMarker();
  KivBasResult ReadOptions(KivBasStringView command_line);
  KivBasResult SetProductsCfgName(KivBasString& path);
  KivBasResult SetPackageParam();
  KivBasResult LoadPackageCfg();
  KivBasResult RunUnattendedPackage();
  KivBasResult CheckNoRestartIsPending();
  KivBasResult ApplyOfflineAndBeta();
  KivBasResult AnswerSelfUpdate(KivSetupSelfUpdateResult& update);
  KivBasResult CheckInstalledVersion();
  KivBasResult PrepareProducts();
  void SendProductProperties();
  KivBasResult SendProperties(KivBasStringView product, const KivBasStringPairList& properties);
  void ReportInstalledProducts();
  KivBasResult SetModes(const KivSetupSelection& selection, KivSetupMode mode);
  KivBasResult RunUnattendedUpdate(const KivSetupStepOutcome& preparation);

  const KivNamedLogger logger_{L".DIRECTOR"};
  KivSetupResourceHolder& holder_;
  KivSetupVariables& variables_;
  KivFmwProductApiManager& products_;
  KivSetupInfoProvider& info_;
  KivSetupWorkerProcess& worker_;
  KivSetupSubActions sub_actions_;
  KivSetupCommandLine options_{logger_};
  KivSetupPrepareAnswer answer_;
  // An unattended run leaves the statistics to its step.
  bool report_failure_ = true;
};
