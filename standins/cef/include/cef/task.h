#pragma once

#include "cef/base.h"

// The threads on which the DLL calls back. They run from CefInitialize to CefShutdown.
enum CefThreadId {
  TID_UI,        // Owns the browsers' windows and pumps their messages; calls the client and most of its handlers.
  TID_IO,        // Serves resource requests.
  TID_RENDERER,  // Stands for the page: script values, extension handlers and the render-process handler.
};

class CefTask : public virtual CefBase {
 public:
  virtual void Execute() = 0;
};

// Any thread.
extern "C" bool CefCurrentlyOn(CefThreadId thread);

// Queues the task behind that thread's earlier ones. False when the DLL is not running; a task that still waits at
// CefShutdown is released without being run. Any thread.
extern "C" bool CefPostTask(CefThreadId thread, const CefRefPtr<CefTask>& task);
