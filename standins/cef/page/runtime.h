#pragma once

#include <memory>

#include "cef/app.h"
#include "page/bridge.h"
#include "page/browser_list.h"
#include "page/request_router.h"
#include "process/browser_process.h"
#include "process/connection.h"
#include "support/log_file.h"
#include "support/task_thread.h"

// Everything that lives from CefInitialize to CefShutdown. A browser that the caller keeps for longer shares it, and
// then finds threads that take no more tasks.
class Runtime : public std::enable_shared_from_this<Runtime> {
 public:
  explicit Runtime(const CefSettings& settings);

  // Starts the browser program and the threads; after a failure nothing runs and nothing is held.
  bool Start(const CefRefPtr<CefApp>& app);
  // Tells the application's handlers, which may call the DLL's functions, that the threads are there.
  void Announce();
  void Stop();

  const LogFile log;
  TaskThread ui{TaskThread::Kind::kWithWindows};
  TaskThread io{TaskThread::Kind::kTasksOnly};
  TaskThread renderer{TaskThread::Kind::kTasksOnly};
  BrowserList browsers{*this};
  Connection connection{ui, browsers, log};
  RequestRouter requests{*this};
  Bridge bridge{*this};

  const BrowserProcess& process() const { return process_; }

 private:
  CefRefPtr<CefApp> app_;
  BrowserProcess process_;
};
