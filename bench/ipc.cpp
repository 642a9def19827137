// A small request between two processes against a bare overlapped echo, and what an idle connection costs.

#include <string>

#include "base/native/handle.h"
#include "bench/support/measure.h"
#include "system/startup/base_init.h"
#include "tests/ipc/endpoint.h"

namespace {

// Times round trips between this process and a copy of itself, once through the router and once
// over a plain named pipe, and then measures an idle connection. An argument turns the process
// into the peer, which uses it as the name for both connections. The parent has to create both
// pipe ends before it starts the peer, because the peer opens them by name.
constexpr int kRoundTrips = 1000;
constexpr DWORD kMessageSize = 64;
constexpr DWORD kSettleMs = 500;
constexpr DWORD kIdleMs = 3000;

// Runs one overlapped operation at a time and waits for it, so that a single event, OVERLAPPED and
// buffer serve them all.
class BarePipe {
 public:
  explicit BarePipe(HANDLE pipe) : pipe_(pipe) { overlapped_.hEvent = event_.Get(); }

  bool Read() { return Finish(ReadFile(pipe_.Get(), bytes_, kMessageSize, nullptr, &overlapped_)); }
  bool Write() { return Finish(WriteFile(pipe_.Get(), bytes_, kMessageSize, nullptr, &overlapped_)); }
  bool Accept() {
    // A peer that connects before this call makes it fail with ERROR_PIPE_CONNECTED, although the
    // connection is good.
    return Finish(ConnectNamedPipe(pipe_.Get(), &overlapped_) || GetLastError() == ERROR_PIPE_CONNECTED);
  }

 private:
  // An operation may finish at once, be pending or fail. Only a pending one is waited for; another
  // error gives false, which ends the peer's echo loop once the parent's end is gone.
  bool Finish(bool done) {
    DWORD count = 0;
    return done || (GetLastError() == ERROR_IO_PENDING && GetOverlappedResult(pipe_.Get(), &overlapped_, &count, TRUE));
  }

  KivBasHandle pipe_;
  KivBasHandle event_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  OVERLAPPED overlapped_{};
  char bytes_[kMessageSize] = {};
};

std::wstring BarePath(const wchar_t* name) { return std::wstring(L"\\\\.\\pipe\\bare-") + name; }

int RunPeer(const wchar_t* name) {
  Client client;
  Require(client.Start(name));
  BarePipe bare(CreateFileW(BarePath(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OVERLAPPED, nullptr));
  while (bare.Read() && bare.Write()) continue;
  return 0;
}

KivBasHandle StartPeer(const wchar_t* name) {
  // A copy in a string, because CreateProcessW may write to the command line it gets. The parent
  // runs without arguments, so the name becomes the peer's first.
  std::wstring command = GetCommandLineW() + std::wstring(L" ") + name;
  STARTUPINFOW startup{.cb = sizeof(startup)};
  PROCESS_INFORMATION made{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &made)) exit(1);
  CloseHandle(made.hThread);
  return KivBasHandle(made.hProcess);
}

// Both ends are in this process, so that its time is theirs.
void MeasureIdle() {
  Server server;
  Client client;
  Require(server.Start());
  Require(client.Start(server.pipe));
  Require(client.router->WaitForConnection(kPatienceMs));
  Require(client.Ask(Endpoint::kAskBack).result);
  // The threads are still on their way back to their waits, and an emulator translates whatever runs for the first
  // time.
  ProcessorSeconds();
  // Goes through the same helper as the measurement below, so that its first run is not part of
  // the figure.
  Seconds([] { Sleep(kSettleMs); });
  const double before = ProcessorSeconds();
  const double idle = Seconds([] { Sleep(kIdleMs); });
  // With a target of 0, any measured processor time is a miss: 0.03 s in 3 s prints as 0.01.
  Report("idle connection: processor time / time", ProcessorSeconds() - before, idle, 0);
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
  Require(BasFrameworkInit());
  if (count > 1) return RunPeer(arguments[1]);

  Server server;
  Require(server.Start());
  BarePipe bare(CreateNamedPipeW(BarePath(server.pipe.CStr()).c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, 0, 1,
                                 8192, 8192, 0, nullptr));
  const KivBasHandle peer = StartPeer(server.pipe.CStr());
  if (!bare.Accept()) return 1;
  Require(server.router->WaitForConnection(kPatienceMs));

  const std::string payload(kMessageSize, 'x');
  const auto requests = [&] {
    for (int i = 0; i < kRoundTrips; ++i) Require(server.Ask(Endpoint::kEcho, payload, kInfinite).result);
  };
  const auto echoes = [&] {
    for (int i = 0; i < kRoundTrips; ++i) Require(bare.Write() && bare.Read() ? BAS_OK : KivBasLastError());
  };
  Compare("1000 requests of 64 bytes / bare overlapped echoes", 4, requests, echoes, 9);
  MeasureIdle();
  return 0;
}
