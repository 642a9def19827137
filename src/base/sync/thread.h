#pragma once

#include "base/sync/event.h"
#include "base/sync/wait_handle.h"

// The base of every thread that the framework starts; waiting on the object waits for the thread's end. One owner calls
// Start, Stop and GetExitCode, and must stop the thread or wait for it before the object is destroyed.
//
// An exception that escapes Run goes to the process's unhandled-exception filter and then ends the process.
class KivBasSyncThread : public KivBasWaitHandle {
 public:
  enum Option : uint32_t {
    // These two turn faults into the objects of hw_exception.h. Code that catches them needs -fnon-call-exceptions.
    kTranslateHwExceptions = 1,
    kTranslateInPageErrors = 2,
    kSkipLoaderShutdown = 4,
    kStartSuspended = 8,
  };

  static constexpr uint32_t kNoThreadId = 0xFFFFFFFF;

  // BAS_E_THREAD_RUNNING while the thread of an earlier Start has not ended.
  KivBasResult Start(uint32_t options = 0);

  // Lets a thread run that was started suspended.
  KivBasResult Resume();

  // Sets the stop event and waits for the thread's end without limit.
  KivBasResult Stop();

  // BAS_W_STILL_ACTIVE until the thread has ended.
  KivBasResult GetExitCode(uint32_t& exit_code) const;

  uint32_t thread_id() const { return thread_id_; }

 protected:
  // Returns the thread's exit code. A Run that loops includes the stop event in its waits.
  virtual uint32_t Run() = 0;
  virtual void OnExit() {}

  KivBasEvent& stop_event() { return stop_event_; }

 private:
  static DWORD WINAPI BasSyncThreadEntry(void* object);

  uint32_t RunGuarded(uint32_t options);

  uint32_t thread_id_ = kNoThreadId;
  KivBasEvent stop_event_;
  uint32_t options_ = 0;
};
