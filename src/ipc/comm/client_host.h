#pragma once

#include "ipc/async/request_queue.h"
#include "ipc/comm/host.h"

// The host that opens the pipe. Each Start makes one attempt, unless there is a connection or an attempt already.
class KivFmwCommClientHost final : public KivFmwCommHost {
 public:
  ~KivFmwCommClientHost() override { (void)Stop(); }

 private:
  KivBasResult Configure(KivBasStringView name) override;
  KivBasResult OnStart(bool running) override;
  KivBasResult OnStop() override;
  KivBasResult Connect();

  KivBasString name_;
  KivFmwAsyncRequestQueue queue_{thread_.GetDispatcher()};
};
