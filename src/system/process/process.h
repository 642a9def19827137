#pragma once

#include "base/sync/wait_handle.h"

class KivBasEvent;

// A process that was started or opened; waiting on the object waits for its end. Letting go of the object never ends
// the process. One thread at a time starts, opens or asks it. An empty object answers for the calling process.
class KivBasProcess : public KivBasWaitHandle {
 public:
  static constexpr uint32_t kNoThreadId = 0xFFFFFFFF;

  KivBasResult Open(uint32_t process_id);
  void Hold(KivBasHandle process, uint32_t process_id, uint32_t thread_id);

  // While the process runs this succeeds, and the code is the number of BAS_W_STILL_ACTIVE.
  KivBasResult GetExitCode(uint32_t& exit_code) const;
  KivBasResult IsRunning(bool& running) const;

  uint32_t process_id() const { return process_id_; }
  uint32_t thread_id() const { return thread_id_; }

  // With a startup event, each start by the launcher creates that event anew and hands it to the child, which finds its
  // handle in the variable KIV_SYS_STARTUP_EVENT. The event stays the caller's.
  void set_startup_event(KivBasEvent* event) { startup_event_ = event; }
  KivBasEvent* startup_event() const { return startup_event_; }

 private:
  uint32_t process_id_ = 0;
  uint32_t thread_id_ = kNoThreadId;
  KivBasEvent* startup_event_ = nullptr;
};

KivBasResult KivBasQueryProcessId(HANDLE process, uint32_t& process_id);

// The process that started this one, also through an elevation prompt. It may have ended since.
KivBasResult KivBasGetParentProcessId(uint32_t& process_id);
