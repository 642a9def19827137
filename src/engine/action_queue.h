#pragma once

#include "base/sync/critical_section.h"
#include "base/sync/thread.h"
#include "base/text/string.h"
#include "engine/action_handler.h"
#include "log/trace.h"

// Hands commands to a handler one at a time, in their order, on a thread of its own. Any thread may enqueue; the owner
// starts and stops it, but never from within a command.
class KivSetupActionQueue final : private KivBasSyncThread {
 public:
  explicit KivSetupActionQueue(KivSetupActionHandler& handler) : handler_(handler) {}
  ~KivSetupActionQueue() override { (void)Stop(); }

  // Once; a second call gives BAS_E_INVALID_DATA.
  KivBasResult Start();
  // Returns when every queued command has run.
  KivBasResult Stop();
  // Never waits for a command. BAS_E_NOT_INITIALIZED unless the queue runs.
  KivBasResult Enqueue(KivBasStringView action, KivBasStringView json, KivBasStringView product);

 private:
  struct KivSetupActionItem {
    KivBasString action;
    KivBasString json;
    KivBasString product;
  };
  using Items = KivBasVector<KivSetupActionItem>;

  uint32_t Run() override;
  KivBasResult Serve();
  Items TakeAll(bool stopping);

  const KivNamedLogger logger_{L".ACTIONQUEUE"};
  KivSetupActionHandler& handler_;
  KivBasEvent wake_;
  bool started_ = false;
  KivBasCriticalSection lock_;
  bool accepting_ = false;
  Items items_;
};
