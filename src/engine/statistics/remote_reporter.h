#pragma once

#include "api/event_sink.h"
#include "net/hub/client.h"

class KivSetupApiEvents;

// Mirrors one package's download, and a failure of its program, into the suite's hub so that the hub can show it. The
// package step owns it; events reach it on any thread. On a machine without a hub it does nothing.
class KivSetupRemoteReporter final : KivSetupEventSink {
 public:
  // The name, which must not be empty, is the hub's "applicationId".
  KivBasResult Init(KivSetupApiEvents& events, KivBasStringView name);

  // The package's program has failed.
  KivBasResult FinalReport(KivBasResult code);

 private:
  KivBasResult OnEvent(KivBasStringView source, KivBasStringView name, KivBasStringView json) override;
  KivBasResult OnProgress(KivBasStringView json);
  KivBasResult OnDownloadFinished(KivBasStringView json);
  void OpenHubClient();
  KivBasResult WriteProgress(int32_t percent);
  KivBasResult WriteFailure(KivBasResult code);
  KivBasResult Set(KivBasStringView name, int32_t number);
  KivBasResult WriteIdentityAndCommit();

  const KivNamedLogger logger_{L".REMOTEREPORTER"};
  KivBasCriticalSection lock_;
  KivBasString name_;
  bool downloading_ = false;
  KivBasRefPtr<KivFmwHubAppClient> hub_client_;
  // Last, so that no event meets a reporter that is half gone.
  KivSetupSubscription subscription_;
};
