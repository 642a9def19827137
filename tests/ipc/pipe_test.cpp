/*
 * Tests named pipes in three layers: a bare server instance with its client, an asynchronous
 * connection that runs a handler on a dispatcher thread, and a listener that makes connections for
 * a channel. The fixtures build on each other: one joins the two ends, the next adds a queue and
 * can hand the server end over to it. Tests of the upper layers set a script's callbacks first,
 * start the connection or channel, and then follow the dispatcher thread by awaiting counters.
 * Pipe names come from new GUIDs, so tests that run at the same time do not meet.
 */
#include <functional>
#include <vector>

#include "base/guid.h"
#include "ipc/pipe/channel.h"
#include "tests/ipc/endpoint.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/results.h"

namespace {

using Request = KivFmwAsyncRequest;
using Kind = Request::Kind;
using Unread = KivFmwNamedPipeServer::Unread;

KivBasString NewName() {
  KivBasGuid guid;
  KivBasString name;
  EXPECT_OK(KivBasGuid::Create(guid));
  EXPECT_OK(guid.ToString(name));
  return name;
}

KivFmwPipeServerSettings SettingsFor(KivBasStringView name) {
  KivFmwPipeServerSettings settings;
  EXPECT_OK(settings.name.Assign(name));
  return settings;
}

// One instance with a client connected to it.
class Pipe : public testing::Test {
 protected:
  // The settings must be there before Create uses them, and the instance before the client can
  // find it. Listen comes last: the client is connected by then, so a call without an operation
  // has nobody to wait for.
  void SetUp() override {
    ASSERT_OK(shared_->Configure(SettingsFor(name_)));
    ASSERT_OK(server_->Create(shared_));
    ASSERT_OK(client_.Connect(name_));
    ASSERT_OK(server_->Listen(nullptr));
  }

  const KivBasString name_ = NewName();
  KivBasRefPtr<KivFmwPipeInstanceSettings> shared_ = KivBasMakeRef<KivFmwPipeInstanceSettings>();
  // Held by an owning pointer because the Connection tests move it into a connection; after that
  // it must not be used through this member.
  KivBasOwnerPtr<KivFmwNamedPipeServer> server_ = KivBasMakeOwned<KivFmwNamedPipeServer>();
  KivFmwNamedPipeClient client_;
  // Tests put at most six bytes here, so the last one stays zero and ends the string for
  // EXPECT_STREQ.
  char bytes_[7] = {};
};

// Two writes of three bytes are read as four and then two, so the pipe keeps no message borders.
// The second read asks for 3 bytes and succeeds with "ef"; its count tells that it came up short.
TEST_F(Pipe, CarriesBytesUntilItIsDisconnected) {
  uint32_t count = 0;
  ASSERT_OK(server_->Write("abc", 3));
  ASSERT_OK(server_->Write("def", 3));
  EXPECT_OK(client_.Read(bytes_, 4));
  EXPECT_OK(client_.Read(bytes_ + 4, 3, &count));
  EXPECT_EQ(count, 2u);
  EXPECT_STREQ(bytes_, "abcdef");
  EXPECT_OK(server_->GetClientProcessId(count));
  EXPECT_EQ(count, GetCurrentProcessId());

  // Closing gives the instance back, so the shared count falls to 0, and from then on both ends
  // report the end of data.
  EXPECT_OK(server_->Close(Unread::kDiscard));
  EXPECT_EQ(shared_->OpenInstances(), 0u);
  EXPECT_EQ(client_.Read(bytes_, 1), BAS_E_END_OF_DATA);
  EXPECT_EQ(server_->GetClientProcessId(count), BAS_E_END_OF_DATA);
}

// The one instance still belongs to client_, so a second client waits in vain. That the first
// client leaves is not enough to free it: the server has to listen again.
TEST_F(Pipe, IsBusyUntilItListensAgain) {
  KivFmwNamedPipeClient next;
  EXPECT_EQ(next.Connect(name_), FMW_E_PIPE_WAIT_TIMEOUT);
  EXPECT_FALSE(server_->HasPeerLeft());
  client_.Close();
  EXPECT_TRUE(server_->HasPeerLeft());

  KivFmwAsyncOperation listen;
  ASSERT_EQ(server_->Listen(&listen), FMW_S_PENDING);
  ASSERT_OK(next.Connect(name_));
  EXPECT_OK(listen.Wait(kPatienceMs));
  EXPECT_OK(listen.GetStatus());
}

TEST_F(Pipe, ANameCannotLeadToAFile) {
  // The name tries to climb out of the pipe path. The failed call must also leave the connection
  // that client_ already has untouched.
  EXPECT_TRUE(Failed(client_.Connect(L"..\\C:\\windows\\win.ini")));
  EXPECT_TRUE(client_.IsOpen());
}

TEST_F(Pipe, ACancelledReadSaysWhoCancelledIt) {
  // Manual reset keeps "raised" set for both cases that use it; a wait would clear an event that
  // resets itself.
  KivBasEvent raised, quiet;
  ASSERT_OK(raised.Create(KivBasEventReset::kManual));
  ASSERT_OK(quiet.Create(KivBasEventReset::kManual));
  ASSERT_OK(raised.Set());
  const struct {
    KivBasEvent *first, *second;
    KivBasResult reason;
  } cases[] = {{nullptr, nullptr, FMW_W_CANCELLED},
               {&raised, &quiet, FMW_W_CANCELLED_BY_FIRST_EVENT},
               {nullptr, &raised, FMW_W_CANCELLED_BY_SECOND_EVENT}};

  KivFmwAsyncOperation read;
  uint32_t count = 0;
  // The pipe is empty, so each read stays pending until it is cancelled. Wait returns the same
  // FMW_S_CANCELLED in all three cases, and only GetResult tells who did it.
  for (const auto& [first, second, reason] : cases) {
    ASSERT_EQ(client_.Read(bytes_, 1, nullptr, &read), FMW_S_PENDING);
    // A wait that times out leaves the read running, which is why the result is still incomplete.
    EXPECT_EQ(read.Wait(0), BAS_W_TIMEOUT);
    EXPECT_EQ(read.GetResult(count), FMW_E_IO_INCOMPLETE);
    // Only the first case has no second event, so it alone is cancelled by a call; the others are
    // cancelled by the event that Wait finds set.
    if (!second) (void)read.Cancel();
    EXPECT_EQ(read.Wait(kPatienceMs, first, second), FMW_S_CANCELLED);
    EXPECT_EQ(read.GetResult(count), reason);
  }

  // The same operation serves again after its cancellations. Two of the three bytes are there
  // already, yet the read stays pending until the third has come.
  ASSERT_OK(server_->Write("ab", 2));
  ASSERT_EQ(client_.Read(bytes_, 3, nullptr, &read), FMW_S_PENDING);
  ASSERT_OK(server_->Write("c", 1));
  EXPECT_OK(read.Wait(kPatienceMs));
  EXPECT_OK(read.GetResult(count));
  EXPECT_EQ(count, 3u);
}

// A protocol that the test writes as functions.
struct Script : KivFmwAsyncHandler {
  // A null request means that the connection has started, so "calls" is one more than the number
  // of completed requests. It is counted after the callback has run, so a test that awaits it sees
  // what the callback did.
  void OnRequestCompleted(Request* request) override {
    request ? on_completed(*request) : on_start();
    calls.Add();
  }
  void HandleConnectionManagerChange() override { moved.Add(); }
  void OnClosed(KivBasResult result) override {
    // Stored before the callback, which may base its decision on it.
    close_result = result;
    on_closed();
    closed.Add();
  }
  void SetConnectionManager(KivFmwAsyncConnection* manager) override { connection = manager; }

  KivFmwAsyncConnection* connection = nullptr;
  std::function<void()> on_start = [] {}, on_closed = [] {};
  std::function<void(Request&)> on_completed = [](Request&) {};
  Occurrences calls, moved, closed;
  KivBasResult close_result = BAS_OK;
};

struct Host {
  Host() {
    EXPECT_OK(queue.Initialize());
    EXPECT_OK(thread.Start());
  }
  // The queue is shut down while its thread still runs. Some tests have shut it down by then, so a
  // second Shutdown must succeed too.
  ~Host() {
    EXPECT_OK(queue.Shutdown());
    EXPECT_OK(thread.Stop());
  }

  // Declared before the queue, whose initializer takes the dispatcher from it.
  KivFmwAsyncDispatcherThread thread;
  KivFmwAsyncRequestQueue queue{thread.GetDispatcher()};
};

class Connection : public Pipe {
 protected:
  void Serve() { ASSERT_OK(host_.queue.Add(KivBasMakeRef<KivFmwPipeServerConnection>(std::move(server_)), script_)); }
  void Submit(Request& request) { EXPECT_OK(script_->connection->Submit(request)); }

  KivBasRefPtr<Script> script_ = KivBasMakeRef<Script>();
  Request requests_[5];
  // Declared last so that it is destroyed first: the queue is shut down before the requests, the
  // script and the buffer that its connections use go away.
  Host host_;
};

TEST_F(Connection, OneThatCannotBeTakenTellsItsHandlerWhenItIsClosed) {
  const auto connection = KivBasMakeRef<KivFmwPipeServerConnection>(std::move(server_));
  const KivBasResult added = [&] {
    // Lives only as long as this lambda, so memory is to be had again when the connection is
    // closed.
    const FailingAllocations failing;
    return host_.queue.Add(connection, script_);
  }();
  ASSERT_EQ(added, BAS_E_OUTOFMEMORY);
  // What a listener does with a connection that it could not hand on.
  connection->Close(added);
  EXPECT_EQ(script_->closed.Count(), 1);
  EXPECT_EQ(script_->close_result, BAS_E_OUTOFMEMORY);
}

// Three calls come without help: the start and the two waits of 10 ms. The signal and the last
// three bytes then bring the fourth and fifth. "never" is dropped at shutdown without a call, so
// the count stays at 5.
TEST_F(Connection, CompletesEachKindOfWaitAndDropsTheRestAtShutdown) {
  KivBasEvent quiet;
  ASSERT_OK(quiet.Create(KivBasEventReset::kManual));
  KivFmwAsyncSignal signal(host_.thread.GetDispatcher().Signals());
  auto& [for_handle, for_time, for_signal, read, never] = requests_;
  for_handle.Init(Kind::kWaitHandle);
  for_time.Init(Kind::kWaitTime);
  for_signal.Init(Kind::kWaitSignal);
  for_handle.handle = &quiet;
  for_signal.signal = &signal;
  for_handle.timeout_ms = for_time.timeout_ms = 10;
  read.Init(Kind::kRead, bytes_, 6);
  never.Init(Kind::kRead, bytes_, 1);
  script_->on_start = [&] {
    for (Request& request : requests_) Submit(request);
  };
  ASSERT_OK(client_.Write("abc", 3));
  Serve();
  EXPECT_TRUE(script_->calls.Await(3));
  EXPECT_OK(signal.Activate());
  EXPECT_OK(client_.Write("def", 3));
  EXPECT_TRUE(script_->calls.Await(5));

  EXPECT_OK(host_.queue.Shutdown());
  // Running out of time is a warning for a wait on a handle, but the success of a wait for time.
  EXPECT_EQ(for_handle.result, BAS_W_TIMEOUT);
  EXPECT_OK(for_time.result);
  EXPECT_OK(for_signal.result);
  EXPECT_STREQ(bytes_, "abcdef");
  EXPECT_FALSE(never.pending);
  EXPECT_EQ(script_->calls.Count(), 5);
  EXPECT_EQ(script_->closed.Count(), 1);
  EXPECT_EQ(script_->close_result, FMW_E_SHUT_DOWN);
}

TEST_F(Connection, AnOrderlyCloseDrainsUntilTheClientLeaves) {
  char farewell[] = "bye";
  requests_[0].Init(Kind::kWrite, farewell, 3);
  script_->on_start = [&] { Submit(requests_[0]); };
  script_->on_completed = [&](Request& request) {
    // From here on the connection takes no new request, though the client is still connected.
    script_->connection->RequestClose(BAS_OK);
    EXPECT_EQ(script_->connection->Submit(request), BAS_E_END_OF_DATA);
  };
  Serve();
  ASSERT_TRUE(script_->closed.Await());

  // More than the pipe can hold, so this write returns only if the closed connection goes on
  // reading and dropping what comes. The farewell must still be there to read afterwards.
  const std::string more_than_the_pipe_holds(50'000, 'x');
  EXPECT_OK(client_.Write(more_than_the_pipe_holds.data(), more_than_the_pipe_holds.size()));
  EXPECT_OK(client_.Read(bytes_, 3));
  EXPECT_STREQ(bytes_, "bye");
  // Only now may the instance be released. No callback tells of it, so the count is polled.
  client_.Close();
  while (shared_->OpenInstances() != 0) BasSleep(10);
  EXPECT_EQ(script_->closed.Count(), 1);
}

TEST_F(Connection, MovesToItsSuccessorOnceItIsIdle) {
  Host successor;
  requests_[0].Init(Kind::kRead, bytes_, 1);
  script_->on_start = [&] {
    Submit(requests_[0]);
    // The read is still pending here, so the move has to wait until it has completed.
    script_->connection->SetSuccessor(successor.queue);
  };
  Serve();
  // Once the start is counted the successor is set, so the byte cannot complete the read too
  // early.
  ASSERT_TRUE(script_->calls.Await());
  ASSERT_OK(client_.Write("x", 1));
  ASSERT_TRUE(script_->moved.Await());
  EXPECT_STREQ(bytes_, "x");
  // The old queue no longer has the connection, so its shutdown closes nothing; the successor's
  // does.
  EXPECT_OK(host_.queue.Shutdown());
  EXPECT_EQ(script_->closed.Count(), 0);
  EXPECT_OK(successor.queue.Shutdown());
  EXPECT_EQ(script_->closed.Count(), 1);
}

TEST_F(Connection, AClientCanStartAgainFromOnClosedOnly) {
  using enum KivFmwAsyncConnection::AfterReset;
  KivFmwNamedPipeServer free_instance;
  requests_[0].Init(Kind::kConnect);
  script_->on_start = [&] {
    // Reset is refused while the connection is open; on_closed below is where it works.
    EXPECT_EQ(script_->connection->Reset(kRestart), FMW_E_SHUT_DOWN);
    Submit(requests_[0]);
  };
  script_->on_completed = [&](Request& request) {
    if (Failed(request.result)) script_->connection->RequestClose(request.result);
  };
  script_->on_closed = [&] {
    // Both begin anew at each close, so the rule judges every failure as if it were the first.
    uint16_t retries = 0;
    bool retried = false;
    if (!KivFmwConnectRetryRule(script_->close_result, retries, retried)) return;
    EXPECT_OK(free_instance.Create(shared_));
    EXPECT_OK(script_->connection->Reset(kRestart));
  };
  const auto connection = KivBasMakeRef<KivFmwPipeClientConnection>();
  ASSERT_OK(connection->SetConnectParameters(name_, KivFmwPipeAccess::kReadWrite));
  ASSERT_OK(host_.queue.Add(connection, script_));
  // Start, failed connect, second start, and the connect that finds free_instance.
  EXPECT_TRUE(script_->calls.Await(4));
  EXPECT_OK(requests_[0].result);
  // The callbacks refer to locals of this test, so the queue must be done with them before it
  // returns.
  EXPECT_OK(host_.queue.Shutdown());
}

class ScriptedChannel : public KivFmwAsyncChannel {
 public:
  ScriptedChannel(KivFmwAsyncDispatcherThread& thread, KivFmwPipeServerSettings settings)
      : KivFmwAsyncChannel(thread), listener(Dispatcher(), *this, 1) {
    EXPECT_OK(listener.Configure(std::move(settings)));
    EXPECT_OK(InitializeChannel());
    EXPECT_OK(AddListener(listener));
  }

  using KivFmwAsyncChannel::StartChannel, KivFmwAsyncChannel::StopChannel;

  // All connections share one script, so its counters are sums over the whole channel.
  KivBasResult MakeConnectionContext(KivFmwPipeServerConnection&, KivBasRefPtr<KivFmwAsyncHandler>& context) override {
    context = script;
    return BAS_OK;
  }

  KivFmwPipeListener listener;
  KivBasRefPtr<Script> script = KivBasMakeRef<Script>();
};

const KivBasResult kCutOff = KivBasErrorFromWin32(ERROR_PIPE_NOT_CONNECTED);

TEST(Listener, GoesOnAfterARefusalAndLeavesNothingOpen) {
  struct EveryOther : KivFmwPipeAcceptor {
    KivBasResult OnAccept(KivFmwPipeListener&, uint32_t) override {
      asked.Add();
      // The count has just gone up, so the first client (i = 0) is number 1 and refused, the
      // second is number 2 and accepted.
      return asked.Count() % 2 == 0 ? BAS_OK : BAS_E_ACCESS_DENIED;
    }
    void OnRelease() override { released.Add(); }
    Occurrences asked, released;
  } acceptor;
  const KivBasString name = NewName();
  KivFmwAsyncDispatcherThread thread;
  ScriptedChannel channel(thread, SettingsFor(name));
  channel.listener.SetAcceptor(&acceptor);
  ASSERT_OK(channel.StartChannel());

  // Keeps the clients open, so that the five accepted connections are still there for StopChannel
  // to close.
  std::vector<KivFmwNamedPipeClient> clients(10);
  for (int i = 0; i < 10; ++i) {
    // A client that is refused may be cut off before its Connect has returned.
    const KivBasResult connected = clients[i].Connect(name);
    const bool refused = i % 2 == 0;
    EXPECT_TRUE(Succeeded(connected) || (refused && connected == kCutOff));
    // Keeps the clients in step with the acceptor; otherwise the parity of i would not tell who is
    // refused.
    EXPECT_TRUE(acceptor.asked.Await(i + 1));
  }
  ASSERT_OK(channel.StopChannel());
  EXPECT_EQ(channel.script->closed.Count(), 5);
  EXPECT_EQ(channel.script->close_result, FMW_E_SHUT_DOWN);
  EXPECT_EQ(acceptor.released.Count(), 5);
  EXPECT_EQ(KivFmwNamedPipeClient().Connect(name), BAS_E_FILE_NOT_FOUND);
}

TEST(Listener, IsResumedAfterAFailure) {
  const KivBasString name = NewName();
  KivFmwPipeServerSettings settings = SettingsFor(name);
  // The first client then makes the listener fail, since it cannot have the next instance.
  settings.max_instances = 1;
  KivFmwAsyncDispatcherThread thread;
  ScriptedChannel channel(thread, std::move(settings));
  ASSERT_OK(channel.StartChannel());

  KivFmwNamedPipeClient client;
  char byte = 0;
  const KivBasResult connected = client.Connect(name);
  // It depends on timing whether Connect itself is cut off or the first read after it.
  EXPECT_TRUE(connected == kCutOff || (Succeeded(connected) && Failed(client.Read(&byte, 1))));
  // Nothing here restarts the listener, so the loop ends only when it has come back by itself.
  client.Close();
  while (Failed(client.Connect(name))) BasSleep(10);
  ASSERT_OK(channel.StopChannel());
}

}  // namespace
