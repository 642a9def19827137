#pragma once

#include <optional>
#include <string>

#include "cef/app.h"
#include "process/profile.h"
#include "support/win32.h"

// The program of Edge, or else of Chrome, as the machine's App Paths name it. The user's own entries are not asked.
std::optional<std::wstring> FindInstalledBrowser();

// Our ends of the two pipes over which the browser is spoken to.
struct BrowserPipes {
  UniqueHandle commands;
  UniqueHandle answers;
};

// The headless browser program with its profile. It ends with this object, and with this process at the latest.
class BrowserProcess {
 public:
  ~BrowserProcess() { End(); }

  // Adds its own switches to `switches` and shows them all to the handler, which may be null. On failure the thread's
  // last error says why.
  bool Start(const std::wstring& program, const CefRefPtr<CefCommandLine>& switches,
             const CefRefPtr<CefBrowserProcessHandler>& handler, BrowserPipes& pipes);

  // Gives a browser whose command pipe is being closed the time to leave, then ends what is left of it.
  void End();

  // For the log, once the browser has closed its pipe: the program's exit code, or nothing while it still runs.
  std::string Ending() const;

 private:
  bool Launch(const std::wstring& program, const CefString& arguments, HANDLE commands, HANDLE answers);

  std::optional<Profile> profile_;
  UniqueHandle job_;
  UniqueHandle process_;
};
