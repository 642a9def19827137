// Stands in for the installed browser in a Wine prefix: it takes the command line that libcef.dll gives a browser, has
// the host's shell start Chromium, and copies between the inherited pipes and Chromium's. It is never shipped.

#include <cwchar>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "support/text.h"
#include "support/win32.h"

namespace {

constexpr std::string_view kShellScript =
#include "relay_script.inc"
    ;

constexpr std::wstring_view kPipesSwitch = L"--remote-debugging-io-pipes=";
constexpr std::wstring_view kProfileSwitch = L"--user-data-dir=";
constexpr int kOpenAttempts = 6000;
constexpr DWORD kOpenPauseMs = 5;
constexpr size_t kCopySize = 256 * 1024;

// Its exit codes, which libcef.dll writes to its log: each names the step that failed.
constexpr int kNoPipes = 1;
constexpr int kNoShell = 2;
constexpr int kNoCommandFifo = 3;
constexpr int kNoAnswerFifo = 4;

struct Arguments {
  HANDLE commands = nullptr;
  HANDLE answers = nullptr;
  std::wstring profile;
  std::wstring other_switches;
};

Arguments Parse(std::span<wchar_t*> words) {
  Arguments arguments;
  for (const std::wstring_view word : words) {
    unsigned long commands = 0;
    unsigned long answers = 0;
    if (word.starts_with(kPipesSwitch) &&
        std::swscanf(&word[kPipesSwitch.size()], L"%lu,%lu", &commands, &answers) == 2) {
      arguments.commands = ULongToHandle(commands);
      arguments.answers = ULongToHandle(answers);
    } else if (word.starts_with(kProfileSwitch)) {
      arguments.profile = word.substr(kProfileSwitch.size());
    } else {
      arguments.other_switches.append(L" ").append(QuoteArgument(word));
    }
  }
  return arguments;
}

// Empty anywhere but under Wine.
std::wstring HostPathOf(const std::wstring& path) {
  void* address = reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name"));
  char* text = address ? reinterpret_cast<char* (*)(const wchar_t*)>(address)(path.c_str()) : nullptr;
  std::wstring host_path = ToWide(text ? text : "");
  HeapFree(GetProcessHeap(), 0, text);
  return host_path;
}

bool StartShell(const Arguments& arguments) {
  const std::wstring profile = HostPathOf(arguments.profile);
  std::wstring command_line =
      L"sh -c " + QuoteArgument(ToWide(kShellScript)) + L" relay " + QuoteArgument(profile) + arguments.other_switches;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  if (profile.empty() || !CreateProcessW(L"Z:\\bin\\sh", command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                         nullptr, &startup, &started))
    return false;
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return true;
}

// The shell names its FIFOs once it holds its own ends of them, and there is no handle to wait on for that.
UniqueHandle OpenFifo(const std::wstring& path, DWORD access) {
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    if (auto fifo = OwnFile(CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr)))
      return fifo;
    Sleep(kOpenPauseMs);
  }
  return nullptr;
}

bool WriteAll(HANDLE to, std::string_view bytes) {
  for (DWORD written = 0; !bytes.empty(); bytes.remove_prefix(written)) {
    if (!WriteFile(to, bytes.data(), bytes.size(), &written, nullptr)) return false;
  }
  return true;
}

// Goes on reading when nobody listens any more, so that it returns only once the sender is gone.
void CopyUntilEnd(HANDLE from, HANDLE to) {
  std::vector<char> buffer(kCopySize);
  DWORD size = 0;
  while (ReadFile(from, buffer.data(), buffer.size(), &size, nullptr) && size > 0) WriteAll(to, {buffer.data(), size});
}

}  // namespace

int wmain(int count, wchar_t** words) {
  const Arguments arguments = Parse(std::span(words, count).subspan(1));
  if (!arguments.commands) return kNoPipes;
  if (!StartShell(arguments)) return kNoShell;
  UniqueHandle commands = OpenFifo(arguments.profile + L"\\commands", GENERIC_WRITE);
  if (!commands) return kNoCommandFifo;
  const UniqueHandle answers = OpenFifo(arguments.profile + L"\\answers", GENERIC_READ);
  if (!answers || !WriteAll(commands.get(), "\n")) return kNoAnswerFifo;

  std::thread([from = arguments.commands, to = std::move(commands)] { CopyUntilEnd(from, to.get()); }).detach();
  CopyUntilEnd(answers.get(), arguments.answers);
  return 0;
}
