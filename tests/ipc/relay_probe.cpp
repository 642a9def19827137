// relay_probe connect|listen PIPE [trickle]: joins its input and output to a named pipe, with none of our own code, and
// ends when either side does. It first writes one "+" when it has connected or is listening. With "trickle" every
// byte is a write of its own, which the peer must have read before the next one follows.

#include <string>
#include <thread>

#include "base/native/windows.h"

namespace {

template <typename Call>
DWORD Await(HANDLE pipe, Call call) {
  OVERLAPPED overlapped{};
  overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD count = 0;
  if (!call(&overlapped) && GetLastError() != ERROR_IO_PENDING && GetLastError() != ERROR_PIPE_CONNECTED)
    ExitProcess(0);
  if (GetLastError() != ERROR_PIPE_CONNECTED && !GetOverlappedResult(pipe, &overlapped, &count, TRUE)) ExitProcess(0);
  CloseHandle(overlapped.hEvent);
  return count;
}

void Print(const char* bytes, DWORD size) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes, size, &written, nullptr);
}

HANDLE Open(const std::wstring& path, bool listen) {
  constexpr DWORD kQuota = 8192;
  if (listen) {
    return CreateNamedPipeW(path.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, 0, 1, kQuota, kQuota, 0, nullptr);
  }
  WaitNamedPipeW(path.c_str(), NMPWAIT_WAIT_FOREVER);
  return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED,
                     nullptr);
}

void ForwardInput(HANDLE pipe, bool trickle) {
  char bytes[4096];
  DWORD size = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), bytes, trickle ? 1 : sizeof(bytes), &size, nullptr) && size != 0) {
    Await(pipe, [&](OVERLAPPED* overlapped) { return WriteFile(pipe, bytes, size, nullptr, overlapped); });
    if (trickle) FlushFileBuffers(pipe);
  }
  ExitProcess(0);
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
  const bool listen = std::wstring(arguments[1]) == L"listen";
  const HANDLE pipe = Open(L"\\\\.\\pipe\\" + std::wstring(arguments[2]), listen);
  if (pipe == INVALID_HANDLE_VALUE) return 1;
  Print("+", 1);
  if (listen) Await(pipe, [&](OVERLAPPED* overlapped) { return ConnectNamedPipe(pipe, overlapped); });

  std::thread(ForwardInput, pipe, count > 3).detach();
  for (char bytes[4096];;) {
    SetLastError(ERROR_SUCCESS);
    Print(bytes, Await(pipe, [&](OVERLAPPED* overlapped) {
            return ReadFile(pipe, bytes, sizeof(bytes), nullptr, overlapped);
          }));
  }
}
