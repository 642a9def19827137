/*
 * Finds an installed browser in the registry, runs it headless on a fresh profile, and ends it.
 * Start makes the profile and two pipes, puts the browser's pipe ends on the command line and
 * hands over to Launch, which lets the new process inherit just those two handles and ties it to a
 * job. End expects the command pipe to be closing already; otherwise it waits out its whole limit
 * before it kills the browser.
 */
#include "process/browser_process.h"

#include <vector>

#include "support/text.h"

namespace {

constexpr wchar_t kAppPathsKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
constexpr const wchar_t* kBrowserNames[] = {L"msedge.exe", L"chrome.exe"};
constexpr DWORD kPipeBufferSize = 256 * 1024;
constexpr DWORD kExitLimitMs = 15'000;

constexpr const wchar_t* kSwitches[] = {
    L"headless",
    L"remote-debugging-pipe",
    // No window but ours, and no traffic but the page's.
    L"no-startup-window",
    L"no-first-run",
    L"no-default-browser-check",
    L"disable-background-networking",
    L"disable-component-update",
    L"disable-default-apps",
    L"disable-extensions",
    L"disable-component-extensions-with-background-pages",
    L"disable-sync",
    L"disable-quic",
    L"disable-breakpad",
    // A page that nobody seems to look at keeps running and painting, in the colours that it names.
    L"disable-background-timer-throttling",
    L"disable-backgrounding-occluded-windows",
    L"disable-renderer-backgrounding",
    L"force-color-profile=srgb",
    // A document that is left is gone, a failed one stays failed, and the client decides about popups.
    L"disable-back-forward-cache",
    L"disable-auto-reload",
    L"disable-popup-blocking",
    L"disable-features=HttpsUpgrades,HttpsFirstBalancedModeAutoEnable,Translate,MediaRouter,OptimizationHints",
    // A browser that starts itself anew loses the pipes.
    L"do-not-de-elevate",
    L"edge-skip-compat-layer-relaunch",
};

// Reads the default value of the program's key, in the 64-bit or 32-bit registry as `view` says. A
// path that does not fit the buffer of 1040 characters, its terminator included, counts as not
// found.
std::optional<std::wstring> ReadAppPath(const wchar_t* name, REGSAM view) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(kAppPathsKey) + name).c_str(), 0, KEY_QUERY_VALUE | view, &key) !=
      ERROR_SUCCESS)
    return std::nullopt;
  wchar_t value[4 * MAX_PATH];
  DWORD size = sizeof(value);
  const LSTATUS status = RegGetValueW(key, nullptr, nullptr, RRF_RT_REG_SZ, nullptr, value, &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  std::wstring path = value;
  // The entry may be quoted, and with a leading quote IsProgramFile would take the path for a
  // relative one.
  std::erase(path, L'"');
  return path;
}

// A relative path would be looked for in the current folder, where anybody may have put a program.
bool IsProgramFile(const std::wstring& path) {
  // "C:\a.exe" and "\\server\a.exe" pass; "C:a.exe" and "\a.exe" depend on the current drive or
  // folder and do not.
  const bool absolute = path.starts_with(L"\\\\") || (path.size() > 2 && path[1] == L':' && path[2] == L'\\');
  const DWORD attributes = absolute ? GetFileAttributesW(path.c_str()) : INVALID_FILE_ATTRIBUTES;
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Neither end can be inherited at first. InheritedHandles changes that for the browser's ends,
// while ours stay out of its reach, so that closing ours is seen as the end of the pipe.
bool MakePipe(UniqueHandle& read_end, UniqueHandle& write_end) {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!CreatePipe(&read, &write, nullptr, kPipeBufferSize)) return false;
  read_end.reset(read);
  write_end.reset(write);
  return true;
}

// An inherited handle has the same value in the new process, so its number can go on the command
// line.
std::wstring NumberOf(const UniqueHandle& handle) { return std::to_wstring(HandleToULong(handle.get())); }

// Null when the system refuses; the browser then still ends when it finds its pipe closed.
UniqueHandle MakeJobThatEndsItsProcesses() {
  UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  // The system closes our job handle even when this process is killed, and the browser's processes
  // then end too.
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job && !SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits)))
    job.reset();
  return job;
}

// The attribute list that lets a new process inherit two handles and no others.
class InheritedHandles {
 public:
  InheritedHandles(HANDLE first, HANDLE second) : handles_{first, second} {}
  ~InheritedHandles() {
    if (list_) DeleteProcThreadAttributeList(list_);
  }

  bool Init() {
    // Handles in the attribute list must be inheritable themselves, or the process is not created.
    for (HANDLE handle : handles_) {
      if (!SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) return false;
    }
    SIZE_T size = 0;
    // This call fails on purpose: it just reports the size needed.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return false;
    // Set after the list is initialized, because the destructor deletes what it finds here.
    list_ = list;
    return UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_, sizeof(handles_), nullptr,
                                     nullptr);
  }

  LPPROC_THREAD_ATTRIBUTE_LIST list() const { return list_; }

 private:
  // The attribute list points to this array and does not copy it, so the object must outlive
  // CreateProcessW.
  HANDLE handles_[2];
  std::vector<std::byte> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

}  // namespace

std::optional<std::wstring> FindInstalledBrowser() {
  for (const wchar_t* name : kBrowserNames) {
    // Both registry views are tried for one browser before the next browser gets its turn.
    for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
      std::optional<std::wstring> path = ReadAppPath(name, view);
      if (path && IsProgramFile(*path)) return path;
    }
  }
  return std::nullopt;
}

bool BrowserProcess::Start(const std::wstring& program, const CefRefPtr<CefCommandLine>& switches,
                           const CefRefPtr<CefBrowserProcessHandler>& handler, BrowserPipes& pipes) {
  // The browser's ends. Our copies close when Start returns; if the one for answers stayed open,
  // our reader would not notice that the browser is gone.
  UniqueHandle its_commands;
  UniqueHandle its_answers;
  if (!profile_.emplace().Create() || !MakePipe(its_commands, pipes.commands) || !MakePipe(pipes.answers, its_answers))
    return false;

  for (const wchar_t* name : kSwitches) switches->AppendSwitch(name);
  switches->AppendSwitchWithValue(L"user-data-dir", profile_->path());
  switches->AppendSwitchWithValue(L"remote-debugging-io-pipes", NumberOf(its_commands) + L',' + NumberOf(its_answers));
  // Comes before the command line is put together, so that switches changed by the handler take
  // effect.
  if (handler) handler->OnBeforeChildProcessLaunch(switches);
  return Launch(program, switches->GetCommandLineString(), its_commands.get(), its_answers.get());
}

bool BrowserProcess::Launch(const std::wstring& program, const CefString& arguments, HANDLE commands, HANDLE answers) {
  InheritedHandles inherited(commands, answers);
  if (!inherited.Init()) return false;
  job_ = MakeJobThatEndsItsProcesses();

  std::wstring command_line = QuoteArgument(program).append(L" ").append(ViewOf(arguments));
  // Keeps the final backslash: "C:\b\c.exe" gives "C:\b\". The browser starts in its own folder,
  // not in the host's current one.
  const std::wstring folder = program.substr(0, program.rfind(L'\\') + 1);
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof(startup);
  startup.lpAttributeList = inherited.list();
  PROCESS_INFORMATION started{};
  // Inheritance must be on for the attribute list to work, and the list then limits it to the two
  // pipe ends.
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                      CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, nullptr, folder.c_str(), &startup.StartupInfo,
                      &started))
    return false;
  process_.reset(started.hProcess);
  const UniqueHandle thread(started.hThread);
  // The process is still suspended, so it cannot have started helpers outside the job. Without a
  // job it runs all the same.
  if (job_) AssignProcessToJobObject(job_.get(), process_.get());
  ResumeThread(thread.get());
  return true;
}

std::string BrowserProcess::Ending() const {
  // The pipe can close shortly before the process has ended, hence a short wait.
  constexpr DWORD kLeavingMs = 2'000;
  DWORD code = 0;
  if (!process_ || WaitForSingleObject(process_.get(), kLeavingMs) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process_.get(), &code))
    return "";
  return " Its program ended with code " + std::to_string(code) + ".";
}

void BrowserProcess::End() {
  if (process_ && WaitForSingleObject(process_.get(), kExitLimitMs) != WAIT_OBJECT_0)
    TerminateProcess(process_.get(), 1);
  // The job goes before the profile, since closing it kills remaining helpers that may hold files
  // open in the folder. A second End finds nothing left to do.
  process_.reset();
  job_.reset();
  profile_.reset();
}
