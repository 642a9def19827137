// Stands in for the framework's dump tools, kivntdumpx.exe and kivdumpx.exe:
//
//   TOOL -p PROCESS -c THREAD EXCEPTION_POINTERS -e EVENT -D NAME [-d FOLDER]
//
// It writes NAME_PROCESS.exh, NAME_PROCESS_M.dmp and NAME_PROCESS_F.dmp, without a folder into the temporary one.

#include <cwchar>
#include <string>

#include "base/native/handle.h"
#include "system/process/system_entry_point.h"
#include "system/startup/base_init.h"
#include "system/startup/library_search.h"

// These need Windows' headers before them.
#include <dbghelp.h>
#include <shellapi.h>

namespace {

// The tool runs from the setup's folder, with the rights of the process that crashed, which may be the elevated worker.
[[gnu::init_priority(kKivBasLibrarySearchPriority)]] const KivBasLibrarySearchRestriction library_search;
constinit KivBasSystemEntryPoint<decltype(::MiniDumpWriteDump)> write_dump(L"dbghelp.dll", "MiniDumpWriteDump");

struct Request {
  DWORD process_id = 0;
  DWORD thread_id = 0;
  EXCEPTION_POINTERS* pointers = nullptr;  // An address in the crashed process.
  HANDLE event = nullptr;                  // A handle of the crashed process.
  std::wstring name;
  std::wstring folder;
};

Request ReadRequest() {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  const auto text = [&](int index) { return index < count ? words[index] : L""; };
  const auto number = [&](int index) { return wcstoul(text(index), nullptr, 0); };
  Request request;
  for (int i = 1; i < count; ++i) {
    const std::wstring option = words[i];
    if (option == L"-p") request.process_id = number(i + 1);
    if (option == L"-c") {
      request.thread_id = number(i + 1);
      request.pointers = reinterpret_cast<EXCEPTION_POINTERS*>(number(i + 2));
    }
    if (option == L"-e") request.event = reinterpret_cast<HANDLE>(number(i + 1));
    if (option == L"-D") request.name = text(i + 1);
    if (option == L"-d") request.folder = text(i + 1);
  }
  LocalFree(words);
  if (wchar_t temporary[MAX_PATH + 1]; request.folder.empty() && GetTempPathW(MAX_PATH + 1, temporary))
    request.folder = temporary;
  return request;
}

KivBasHandle CreateOutput(const Request& request, const wchar_t* ending) {
  const std::wstring path = request.folder + L'\\' + request.name + L'_' + std::to_wstring(request.process_id) + ending;
  return KivBasHandle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
}

bool WriteDump(const Request& request, HANDLE process, const wchar_t* ending, MINIDUMP_TYPE type) {
  MINIDUMP_EXCEPTION_INFORMATION exception{request.thread_id, request.pointers, /*ClientPointers=*/TRUE};
  const auto write = write_dump.Get();
  const KivBasHandle file = CreateOutput(request, ending);
  return write && file && write(process, request.process_id, file.Get(), type, &exception, nullptr, nullptr);
}

bool WriteExceptionFile(const Request& request, HANDLE process) {
  EXCEPTION_POINTERS pointers;
  EXCEPTION_RECORD record;
  if (!ReadProcessMemory(process, request.pointers, &pointers, sizeof pointers, nullptr) ||
      !ReadProcessMemory(process, pointers.ExceptionRecord, &record, sizeof record, nullptr))
    return false;
  char text[100];
  const int size = snprintf(text, sizeof text, "code=%08lx\r\naddress=%p\r\nthread=%lu\r\n", record.ExceptionCode,
                            record.ExceptionAddress, request.thread_id);
  const KivBasHandle file = CreateOutput(request, L".exh");
  DWORD written = 0;
  return file && WriteFile(file.Get(), text, size, &written, nullptr);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, wchar_t* /*command_line*/, int /*show*/) {
  // It finds the system folder, from which the dump library comes. Without it nothing is written, but the event is
  // still set below: the crashed process waits on that alone.
  const bool started = Succeeded(BasFrameworkInit());
  const Request request = ReadRequest();
  const KivBasHandle process(OpenProcess(PROCESS_ALL_ACCESS, FALSE, request.process_id));
  const bool written = started && process && WriteDump(request, process.Get(), L"_M.dmp", MiniDumpNormal) &&
                       WriteDump(request, process.Get(), L"_F.dmp", MiniDumpWithDataSegs) &&
                       WriteExceptionFile(request, process.Get());
  // Not every launch lets the event be inherited.
  KivBasHandle event;
  if (DuplicateHandle(process.Get(), request.event, GetCurrentProcess(), event.Receive(), EVENT_MODIFY_STATE, FALSE, 0))
    SetEvent(event.Get());
  return written ? 0 : 1;
}
