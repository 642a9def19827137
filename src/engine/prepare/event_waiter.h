#pragma once

#include "api/event_sink.h"
#include "base/sync/critical_section.h"
#include "base/text/string.h"
#include "base/text/string_buffer.h"
#include "log/trace.h"

class KivSetupApiEvents;

// Catches the "_finished" event of a step that its owner runs on its own thread, and keeps the first one's outcome.
// It never blocks: when the step returns, the event has come or never will.
class KivSetupEventWaiter final : public KivSetupEventSink {
 public:
  // The name must outlive the waiter.
  KivSetupEventWaiter(KivBasStringView event_name, KivNamedLogger logger) : name_(event_name), logger_(logger) {}

  // Until the waiter ends.
  KivBasResult Subscribe(KivSetupApiEvents& hub);
  KivBasResult OnEvent(KivBasStringView source, KivBasStringView name, KivBasStringView json) override;

  // Both give BAS_E_INVALID_DATA unless the event has come with a readable body.
  KivBasResult GetResult(KivBasResult& result, bool& canceled);
  KivBasResult GetData(KivBasStringBuffer json);

 private:
  KivBasResult ReadOutcome();
  KivBasResult CheckReceived() const;

  const KivBasStringView name_;
  const KivNamedLogger logger_;
  KivBasCriticalSection lock_;
  KivBasResult result_ = BAS_OK;
  bool canceled_ = false;
  bool received_ = false;
  KivBasString json_;
  // Last, so that no event meets a waiter that is half gone.
  KivSetupSubscription subscription_;
};
