/*
 * Tests the message router with both ends in one process: its lifecycle, its channels with their
 * subscribers and resolvers, the order of messages, and the ways in which a waiting request can
 * end. Most tests begin with a server and a client that both know they are connected. Requests
 * that are meant to block run on a thread of their own, and the test awaits a counter to know that
 * the peer has them before it stops or closes a router. The last test repeats starts and stops at
 * different stages and compares the number of open handles.
 */
#include <future>
#include <thread>

#include "tests/ipc/endpoint.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"

namespace {

class Connected : public testing::Test {
 protected:
  // Each end learns of the connection by itself, so both are awaited; a test may then ask from
  // either side at once.
  void SetUp() override {
    ASSERT_OK(server_.Start());
    ASSERT_OK(client_.Start(server_.pipe));
    ASSERT_OK(client_.router->WaitForConnection(kPatienceMs));
    ASSERT_OK(server_.router->WaitForConnection(kPatienceMs));
  }

  Server server_;
  Client client_;
};

TEST(Router, FollowsItsLifecycle) {
  const auto router = KivBasMakeRef<KivFmwMessageRouter>();
  const auto send = [&](KivFmwSendKind kind) { return router->Send(kind, L"a", L"b", 1, {}, nullptr, nullptr, 0); };
  KivBasString name;
  EXPECT_EQ(router->Initialize(KivFmwRouterRole{2}, L"x"), BAS_E_INVALIDARG);
  EXPECT_EQ(router->Start(), BAS_E_NOT_INITIALIZED);

  ASSERT_OK(router->Initialize(KivFmwRouterRole::kServer, {}));
  // A second Initialize succeeds but changes nothing: the name keeps its 36 characters, the length
  // of a GUID's text without braces.
  EXPECT_OK(router->Initialize(KivFmwRouterRole::kClient, L"ignored"));
  EXPECT_OK(router->GetName(name));
  EXPECT_EQ(name.Length(), 36u);
  EXPECT_OK(router->Start());
  EXPECT_EQ(router->WaitForConnection(10), BAS_W_TIMEOUT);
  EXPECT_EQ(send(KivFmwSendKind::kRequest), FMW_E_NOT_CONNECTED);
  // The kind is checked before the connection, so an unknown one is invalid even without a peer.
  EXPECT_EQ(send(KivFmwSendKind{3}), BAS_E_INVALIDARG);

  // Close takes the router back to its state before Initialize, so it can then take another role
  // and name.
  router->Close();
  EXPECT_EQ(send(KivFmwSendKind::kPost), BAS_E_NOT_INITIALIZED);
  EXPECT_OK(router->Initialize(KivFmwRouterRole::kClient, L"again"));
}

TEST(Router, AClientWithoutAServerIsToldAndMayTryAgain) {
  Server server;
  Client client;
  ASSERT_OK(server.Open());
  // The server is open but not started, so the client finds nobody. It is told so through
  // OnDisconnected, and a request fails instead of waiting.
  ASSERT_OK(client.Start(server.pipe));
  ASSERT_TRUE(client.disconnected.Await());
  EXPECT_EQ(client.Ask(Endpoint::kEcho).result, FMW_E_NOT_CONNECTED);

  ASSERT_OK(server.router->Start());
  ASSERT_OK(client.router->Start());
  ASSERT_OK(client.router->WaitForConnection(kPatienceMs));
  EXPECT_EQ(client.Ask(Endpoint::kEcho, "late").payload, "late");
}

TEST(Router, ForgetsAChannelThatEndedWhileItWasClosed) {
  Server server;
  ASSERT_OK(server.Open());
  server.router->Close();
  server.token.Reset();
  // Releases the old channel while the router is closed. Had the router kept its name, opening
  // again would meet a channel that no longer exists.
  server.channel = KivBasMakeRef<KivFmwMessageChannel>(server.router);
  EXPECT_OK(server.Open());
}

TEST(Router, OnConnectedMayWaitForAReply) {
  struct Eager : Client {
    KivBasResult OnConnected() override {
      // Waits inside the callback, so the reply must be able to arrive while OnConnected has not
      // returned. It is stored before the base class is called, so the test can read it once
      // "connected" is counted.
      first = Ask(kEcho, "first");
      return Client::OnConnected();
    }
    Reply first;
  } client;
  Server server;
  ASSERT_OK(server.Start());
  ASSERT_OK(client.Start(server.pipe));
  ASSERT_TRUE(client.connected.Await());
  EXPECT_EQ(client.first.payload, "first");
  EXPECT_OK(client.router->Stop());
}

TEST_F(Connected, ADuplicateChannelLeavesTheFirstInPlace) {
  auto twin = KivBasMakeRef<KivFmwMessageChannel>(server_.router);
  KivFmwToken token;
  // The refused twin stays uninitialized and cannot subscribe. Its end must not take the name away
  // from the first channel.
  EXPECT_EQ(twin->Initialize(L"setup"), FMW_E_ALREADY_REGISTERED);
  EXPECT_EQ(twin->Subscribe(server_, token), BAS_E_NOT_INITIALIZED);
  twin.Reset();
  EXPECT_EQ(client_.Ask(Endpoint::kEcho).code, Endpoint::kDone);
  // Channel names are case-sensitive, so this one finds no channel and is answered with code 0.
  EXPECT_EQ(client_.AskOf(L"Setup", Endpoint::kEcho).code, 0u);
}

TEST_F(Connected, AChannelHasOneSubscriberAndAnswersCodeZeroWithoutOne) {
  KivFmwToken second;
  EXPECT_EQ(server_.channel->Subscribe(server_, second), BAS_E_INVALIDARG);
  server_.token.Reset();
  const Reply reply = client_.Ask(Endpoint::kEcho, "x");
  // A request that nobody handles still succeeds; only the code of 0 tells the caller.
  EXPECT_OK(reply.result);
  EXPECT_EQ(reply.code, 0u);
  ASSERT_OK(server_.channel->Subscribe(server_, server_.token));
  EXPECT_EQ(client_.Ask(Endpoint::kEcho).code, Endpoint::kDone);
}

TEST_F(Connected, MessagesArriveInTheirOrder) {
  std::string sent;
  for (int i = 0; i < 100; ++i) {
    const std::string note = std::to_string(i) + ",";
    // Every tenth note is sent and the others are posted, so this shows that the two ways keep one
    // common order.
    ASSERT_OK(i % 10 == 0 ? client_.channel->SendMessage(L"setup", Endpoint::kNote, note, kPatienceMs)
                          : client_.channel->PostMessage(L"setup", Endpoint::kNote, note));
    sent += note;
  }
  ASSERT_TRUE(server_.noted.Await(100));
  EXPECT_EQ(server_.notes, sent);
}

TEST_F(Connected, ALateReplyReachesNobody) {
  Reply late;
  // One whose time is up before it is written is never sent, so it is asked until the peer has it.
  for (uint32_t timeout_ms = 10; client_.noted.Count() == 0; timeout_ms *= 2) {
    late = client_.Ask(Endpoint::kBlock, "late", timeout_ms);
  }
  EXPECT_EQ(late.result, BAS_W_TIMEOUT);
  // Lets the server answer the request that was given up. The next caller must get the reply to
  // its own question and not this one.
  server_.unblocked.Add();
  EXPECT_EQ(client_.Ask(Endpoint::kEcho, "next").payload, "next");
}

TEST_F(Connected, StopAndCloseEndAWaitingRequest) {
  // Without a time limit, only the Close below can end this wait.
  auto of_client = std::async(std::launch::async, [&] { return client_.Ask(Endpoint::kBlock, {}, kInfinite); });
  ASSERT_TRUE(client_.noted.Await());
  client_.router->Close();
  EXPECT_EQ(of_client.get().result, FMW_E_NOT_CONNECTED);
  // The server's handler is still blocked although its caller has gone, and has to be let go.
  server_.unblocked.Add();
  ASSERT_TRUE(server_.disconnected.Await());

  Client next;
  ASSERT_OK(next.Start(server_.pipe));
  ASSERT_OK(server_.router->WaitForConnection(kPatienceMs));
  auto of_server = std::async(std::launch::async, [&] { return server_.Ask(Endpoint::kBlock, {}, kInfinite); });
  ASSERT_TRUE(server_.noted.Await());
  EXPECT_OK(server_.router->Stop());
  EXPECT_EQ(of_server.get().result, FMW_E_NOT_CONNECTED);
}

TEST_F(Connected, OnlyAClientAsksItsResolver) {
  struct Resolver : KivFmwEndpointResolver {
    explicit Resolver(Endpoint& owner) : endpoint(owner) {}
    // Makes the missing channel on demand. It is kept in a member, so later requests for the name
    // find it without another call.
    KivBasResult ResolveEndpoint(KivBasStringView name) override {
      ++calls;
      KIV_TRY(channel.Create(endpoint.router));
      KIV_TRY(channel->Initialize(name));
      return channel->Subscribe(endpoint, subscription);
    }
    Endpoint& endpoint;
    int calls = 0;
    KivBasRefPtr<KivFmwMessageChannel> channel;
    // Declared after the channel, so both tokens end before the channel is released.
    KivFmwToken subscription, registration;
  } of_server(server_), of_client(client_);
  ASSERT_OK(server_.router->SetEndpointResolver(&of_server, of_server.registration));
  ASSERT_OK(client_.router->SetEndpointResolver(&of_client, of_client.registration));
  // The place is taken until the first registration ends, so a second resolver is refused.
  EXPECT_EQ(client_.router->SetEndpointResolver(&of_server, of_server.subscription), BAS_E_INVALIDARG);

  // The server does not ask its resolver for an unknown name but answers with code 0. The client
  // asks its own once, and the second request below uses the channel made then.
  EXPECT_EQ(client_.AskOf(L"product", Endpoint::kEcho).code, 0u);
  EXPECT_EQ(server_.AskOf(L"product", Endpoint::kEcho).code, Endpoint::kDone);
  EXPECT_EQ(server_.AskOf(L"product", Endpoint::kEcho).code, Endpoint::kDone);
  of_client.registration.Reset();
  EXPECT_EQ(server_.AskOf(L"other", Endpoint::kEcho).code, 0u);
  EXPECT_EQ(of_server.calls, 0);
  EXPECT_EQ(of_client.calls, 1);
}

TEST_F(Connected, ALackOfMemoryFailsOneRequestOnly) {
  const std::string payload(1000, 'x');
  uint32_t code = 0;
  KivBasMemoryStream reply;
  FailEachAllocation(
      [&] { return client_.channel->SendRequest(L"setup", Endpoint::kEcho, payload, code, reply, kPatienceMs); },
      [&] { EXPECT_EQ(client_.Ask(Endpoint::kEcho, "well").payload, "well"); });
  // All the tries share this stream, so its size shows that failed ones left nothing behind in it.
  EXPECT_EQ(reply.Size(), payload.size());
}

// Handle values are multiples of 4, so this tries the 999 values from 4 to 3996 and counts those
// that the system knows. Handles with higher values are not seen.
size_t OpenHandles() {
  constexpr uintptr_t kStep = 4;
  size_t count = 0;
  DWORD flags = 0;
  for (uintptr_t value = kStep; value < 1000 * kStep; value += kStep) {
    count += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) != 0;
  }
  return count;
}

// Stops in either order and at every stage: connecting, connected, and with requests on their way.
void StartAndStop(Server& server, Client& client, int round) {
  ASSERT_OK(server.router->Start());
  ASSERT_OK(client.router->Start());
  // Six rounds cover all cases: the stages run 0, 0, 1, 1, 2, 2 while even rounds stop the server
  // first and odd ones the client.
  const int stage = round / 2 % 3;
  if (stage >= 1) {
    ASSERT_OK(client.router->WaitForConnection(kPatienceMs));
    ASSERT_EQ(client.Ask(Endpoint::kAskBack, "x").payload, "x");
  }
  // Ends at once unless the stage is 2; then it asks until a stop makes a request fail. It is
  // joined when the function returns.
  std::jthread busy([&] {
    while (stage == 2 && Succeeded(client.Ask(Endpoint::kAskBack, std::string(20'000, 'x'), kInfinite).result))
      continue;
  });
  // The pause goes from 0 to 4 ms, and as 5 and 6 share no factor, each pause meets each case
  // within 30 rounds.
  BasSleep(round % 5);
  EXPECT_OK((round % 2 == 0 ? server.router : client.router)->Stop());
  EXPECT_OK((round % 2 == 0 ? client.router : server.router)->Stop());
}

void ManyStartsAndStops(int routers, int rounds_each) {
  for (int round = 0; routers > 0; --routers) {
    Server server;
    Client client;
    ASSERT_OK(server.Open());
    ASSERT_OK(client.Open(server.pipe));
    // An ASSERT in StartAndStop leaves only that function, so its failure has to be passed on
    // here. The round number runs on from one router to the next.
    for (int i = 0; i < rounds_each; ++i) ASSERT_NO_FATAL_FAILURE(StartAndStop(server, client, round++));
  }
}

TEST(Router, StartsAndStopsManyTimesWithoutLeakingAHandle) {
  // A first pass through all six cases, so that handles made once and then kept are already in the
  // count before it is compared.
  ManyStartsAndStops(1, 6);
  const size_t before = OpenHandles();
  ManyStartsAndStops(30, 5);
  // A lock of the system's or the test's own makes a handle when it is first fought over, and keeps it.
  constexpr size_t kMadeOnce = 5;
  EXPECT_LE(OpenHandles(), before + kMadeOnce);
}

}  // namespace
