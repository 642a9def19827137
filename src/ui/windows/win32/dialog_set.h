#pragma once

#include <atomic>

#include "base/containers/vector.h"
#include "base/native/windows.h"
#include "base/sync/critical_section.h"

// The system's modal dialogs that the threads of one owner show, so that the owner can end them all as cancelled when
// it closes: a dialog's thread is not the owner window's, so that window's end leaves the dialog open and its thread
// waiting. Any thread; the owner keeps the set for longer than any dialog runs.
class KivUiDialogSet {
 public:
  // Shows the dialog through `show` on this thread, unless the set is closed already: then BAS_E_ABORTED, as when the
  // user cancels. `show` returns a result.
  template <typename Show>
  KivBasResult Run(Show&& show) {
    Watch watch(*this);
    return watch.Begin() ? show() : BAS_E_ABORTED;
  }

  // Cancels each dialog that is open, and each that opens later.
  void CancelAll();

 private:
  class Watch {
   public:
    explicit Watch(KivUiDialogSet& set) : set_(set) {}
    ~Watch();
    bool Begin();

   private:
    KivUiDialogSet& set_;
    HHOOK hook_ = nullptr;
    bool listed_ = false;
  };

  static LRESULT CALLBACK WatchMessages(int code, WPARAM wparam, LPARAM lparam);

  KivBasCriticalSection lock_;
  KivBasVector<DWORD> threads_;  // Of the dialogs that run.
  std::atomic<bool> cancelled_ = false;
};
