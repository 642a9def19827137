#pragma once

#include "api/engine.h"
#include "api/json/event_bodies.h"
#include "base/sync/critical_section.h"
#include "base/sync/event.h"
#include "bootstrap/page_engine.h"
#include "log/trace.h"
#include "services/module_service.h"

// One loaded engine, driven by the main thread. Its end unloads the engine, which gives up the instance mutex, and the
// interface too if that was loaded through modules().
class KivSetupEngineSession final : KivSetupEventSink {
 public:
  explicit KivSetupEngineSession(KivNamedLogger logger) : logger_(logger) {}

  KivBasResult Load(KivBasStringView folder);

  // Both wait without limit for the command's end.
  KivBasResult Prepare(KivBasStringView command_line, KivSetupPrepareAnswer& answer);
  KivBasResult Finalize();

  // The result of the last "execute" that the page ran, or BAS_OK if it ran none; but the code of a setting or a
  // command of the page that the engine refused after it, as the page then could not do what it was to do.
  KivBasResult run_result() const;

  KivBasModuleService& modules() const { return *modules_; }
  KivSetupEngine& engine() const { return *engine_; }
  // The engine as the page's interface is to have it.
  KivSetupEngine& page_engine() const { return *page_engine_; }

 private:
  KivBasResult RunAndWait(KivBasStringView command, KivBasStringView data, KivBasStringView event, KivBasString& body);
  KivBasResult OnEvent(KivBasStringView source, KivBasStringView name, KivBasStringView json) override;

  const KivNamedLogger logger_;
  KivBasEvent wake_event_;
  mutable KivBasCriticalSection lock_;
  KivBasStringView awaited_event_;
  KivBasString event_data_;
  KivBasResult run_result_ = BAS_OK;

  // In this order: each must end before the one above it.
  KivBasRefPtr<KivBasModuleService> modules_;
  KivBasRefPtr<KivSetupEngine> engine_;
  KivBasRefPtr<KivSetupPageEngine> page_engine_;
  KivSetupSubscription subscription_;
};
