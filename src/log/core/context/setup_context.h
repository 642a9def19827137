#pragma once

#include "base/object/ref_ptr.h"
#include "log/core/context/setup_log_ref.h"

// Hands out the loggers of the two setup logs, and configures each log at the first request. Most code reaches it only
// through KivNamedLogger. Any thread may ask for loggers; the setters are for the time before it is shared.
//
// Both logs have the module's one root logger, so the one that is configured last gets the records of both.
class KivSetupLogContext final : public KivBasRefObject {
 public:
  // Takes its name and configurations from the deliverable, and logs to <local application data>\KivSetupLog.
  KivSetupLogContext();

  // A name that starts with a dot gets the component name in front, and an empty one is the component's own. A logger
  // stays valid until the module ends.
  KivBasResult GetPublicLogger(KivBasStringView name, KivLogger*& logger);
  KivBasResult GetPrivateLogger(KivBasStringView name, KivLogger*& logger);

  // Each can be set once, and then gives BAS_E_ALREADY_EXISTS. The product name is the base of configuration paths.
  KivBasResult SetLogDirectory(KivBasStringView path);
  KivBasResult SetProductName(KivBasStringView text);

  KivBasResult SetComponentName(KivBasStringView name) { return component_name_.Assign(name); }

  // A log without a text gives BAS_E_FILE_NOT_FOUND instead of loggers.
  KivBasResult SetDefaultConfigurations(KivBasStringView public_text, KivBasStringView private_text);

 private:
  struct Log {
    KivBasResult (KivSetupLogRef::*acquire)();
    KivBasString configuration;
    KivSetupLogRef ref;
    bool configured = false;
  };

  KivBasResult SetUpLogDirectory();
  KivBasResult ConfigureOnce(Log& log);
  KivBasResult GetLogger(Log& log, KivBasStringView name, KivLogger*& logger);

  KivBasString log_directory_;
  KivBasString base_directory_;
  KivBasString component_name_;

  KivBasCriticalSection lock_;
  Log public_{&KivSetupLogRef::AcquirePublic};
  Log private_{&KivSetupLogRef::AcquirePrivate};
};

// A counted reference to a context, usually the module's own.
class KivSetupLogContextRef : public KivBasRefPtr<KivSetupLogContext> {
 public:
  // Holds the module's context, which the first call creates. After ShutdownGlobal every call makes a new one.
  KivBasResult AcquireGlobal();
  static void ShutdownGlobal();
};
