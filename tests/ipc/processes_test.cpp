/*
 * Runs a router server in this process against clients in processes of their own, which are
 * started from router_probe.exe. The tests cover replies to many callers at once, a peer that is
 * killed, and the check of the peer's process id on either side. The server's counters show its
 * side of a connection; the client's side is seen through the exit code of its process, which is
 * the number of times it was connected.
 */
#include <future>
#include <random>
#include <thread>
#include <vector>

#include "base/native/handle.h"
#include "system/process/module_lookup.h"
#include "tests/ipc/endpoint.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"

namespace {

// A client in a process of its own.
class Worker {
 public:
  // The server must have its pipe name by now, as it goes into the command line. The probe is
  // expected in the folder of the test's own module, and the quotes allow for blanks in that path.
  explicit Worker(const Server& server, uint32_t expected_server = GetCurrentProcessId()) {
    KivBasString folder;
    EXPECT_OK(KivBasGetCallerModuleDirectory(folder));
    std::wstring command = L'"' + ToStd(folder) + L"\\router_probe.exe\" client " + ToStd(server.pipe) + L' ' +
                           std::to_wstring(expected_server);
    STARTUPINFOW startup{.cb = sizeof(startup)};
    PROCESS_INFORMATION made{};
    // CreateProcessW may write to the command line, so it gets the string's own buffer and not a
    // constant.
    EXPECT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &made));
    CloseHandle(made.hThread);
    process_.Reset(made.hProcess);
  }
  ~Worker() { Kill(); }

  uint32_t Id() const { return GetProcessId(process_.Get()); }
  // Has no effect on a process that has already ended, so the destructor can call it in any case.
  void Kill() { TerminateProcess(process_.Get(), kKilled); }

  // Waits for the worker to end by itself. One that still runs gives STILL_ACTIVE (259) and a
  // killed one 99, so neither passes for the 0 or 1 that the tests expect.
  DWORD TimesConnected() const {
    DWORD code = kKilled;
    WaitForSingleObject(process_.Get(), kPatienceMs);
    GetExitCodeProcess(process_.Get(), &code);
    return code;
  }

 private:
  static constexpr DWORD kKilled = 99;

  KivBasHandle process_;
};

// Repeats a random block of at most 4099 bytes, so that large payloads are made quickly. The
// repeats do not line up with multiples of 4096, so a piece of that size in the wrong place shows.
// For 8192 bytes two blocks make 8198, which are cut to size; for 0 the loop does not run.
std::string RandomBytes(size_t size, uint32_t seed) {
  std::minstd_rand random(seed);
  std::string block(std::min<size_t>(size, 4099), '\0');
  for (char& byte : block) byte = static_cast<char>(random() >> 8);
  std::string bytes;
  while (bytes.size() < size) bytes += block;
  return bytes.substr(0, size);
}

TEST(TwoProcesses, RepliesFindTheirCallers) {
  Server server;
  ASSERT_OK(server.Start());
  Worker worker(server);
  ASSERT_OK(server.router->WaitForConnection(kPatienceMs));

  constexpr size_t kSizes[] = {0, 1, 255, 256, 4030, 4096, 8192, 8193, 65'536, 200'001, 1 << 20};
  std::vector<std::jthread> callers;
  for (uint32_t caller = 0; caller < 8; ++caller) {
    callers.emplace_back([&, caller] {
      for (uint32_t i = 0; i < std::size(kSizes); ++i) {
        // Each caller begins at another size, so small and large messages are on their way
        // together. The seeds differ for every request (caller 2 with i = 3 has 204), so a reply
        // that went to the wrong caller is noticed.
        const std::string payload = RandomBytes(kSizes[(i + caller) % std::size(kSizes)], caller * 100 + i + 1);
        const Reply reply = server.Ask(caller % 2 == 0 ? Endpoint::kEcho : Endpoint::kAskBack, payload, kInfinite);
        EXPECT_OK(reply.result);
        EXPECT_EQ(reply.code, Endpoint::kDone);
        EXPECT_TRUE(reply.payload == payload) << "caller " << caller << ", " << payload.size() << " bytes";
      }
    });
  }
  // Joins the callers, who must have their replies before the router stops.
  callers.clear();
  EXPECT_OK(server.router->Stop());
  EXPECT_EQ(worker.TimesConnected(), 1u);
}

TEST(TwoProcesses, AKilledPeerEndsTheWaitAndALaterOneIsServed) {
  Server server;
  ASSERT_OK(server.Start());
  Worker first(server);
  ASSERT_OK(server.router->WaitForConnection(kPatienceMs));
  auto waiting = std::async(std::launch::async, [&] { return server.Ask(Endpoint::kBlock, {}, kInfinite); });
  // The request has to be with the peer before the kill, since this test is about a wait that has
  // begun.
  ASSERT_TRUE(server.noted.Await());
  first.Kill();
  EXPECT_EQ(ToUnsigned(waiting.get().result), 0xE0010127);
  ASSERT_TRUE(server.disconnected.Await());
  EXPECT_EQ(server.Ask(Endpoint::kEcho).result, FMW_E_NOT_CONNECTED);

  Worker second(server);
  ASSERT_OK(server.router->WaitForConnection(kPatienceMs));
  EXPECT_EQ(server.Ask(Endpoint::kEcho, "again").payload, "again");
}

TEST(TwoProcesses, AServerRefusesAnotherProcess) {
  Server server;
  ASSERT_OK(server.Open());
  ASSERT_OK(server.router->ExpectPeer(GetCurrentProcessId()));
  ASSERT_OK(server.router->Start());
  EXPECT_EQ(Worker(server).TimesConnected(), 0u);

  Client expected;
  ASSERT_OK(expected.Start(server.pipe));
  ASSERT_TRUE(server.connected.Await());
  // A new expected id applies to the present peer too, which is cut off at once.
  ASSERT_OK(server.router->ExpectPeer(GetCurrentProcessId() + 4));
  EXPECT_TRUE(expected.disconnected.Await());
  EXPECT_EQ(server.connected.Count(), 1);
}

TEST(TwoProcesses, AClientRefusesAnotherProcess) {
  Server server;
  ASSERT_OK(server.Start());
  EXPECT_EQ(Worker(server, GetCurrentProcessId() + 4).TimesConnected(), 0u);
  EXPECT_EQ(server.connected.Count(), 0);
}

TEST(TwoProcesses, ClientsAreHeldUntilTheIdIsKnown) {
  Server server;
  ASSERT_OK(server.Open());
  ASSERT_OK(server.router->ExpectPeerLater());
  ASSERT_OK(server.router->Start());

  const std::wstring path = L"\\\\.\\pipe\\" + ToStd(server.pipe);
  // A plain pipe client that never takes part in the protocol. Its handle also serves to ask for
  // the number of instances.
  const KivBasHandle stranger(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  Worker worker(server);
  // The stranger's instance, the worker's and the one that waits.
  for (DWORD instances = 0; instances != 3; BasSleep(10)) {
    ASSERT_TRUE(GetNamedPipeHandleStateW(stranger.Get(), nullptr, &instances, nullptr, nullptr, nullptr, 0));
  }
  // Both clients have an instance of the pipe, but neither counts as connected while the id is
  // open.
  EXPECT_EQ(server.router->WaitForConnection(100), BAS_W_TIMEOUT);

  ASSERT_OK(server.router->ExpectPeer(worker.Id()));
  ASSERT_OK(server.router->WaitForConnection(kPatienceMs));
  EXPECT_EQ(server.Ask(Endpoint::kEcho, "held").payload, "held");
  char byte = 0;
  DWORD count = 0;
  // No data was ever sent to the stranger, so the read ends only because its instance was
  // disconnected.
  EXPECT_FALSE(ReadFile(stranger.Get(), &byte, 1, &count, nullptr));
}

}  // namespace
