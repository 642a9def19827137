#include "net/sockets/socket.h"

#include <gtest/gtest.h>

#include "ipc/async/operation.h"
#include "net/sockets/waiter.h"
#include "tests/support/results.h"

namespace {

constexpr uint32_t kPatienceMs = 60'000;

KivFmwSocketAddress BindToLoopback(KivFmwSocket& socket, int type) {
  KivFmwSocketAddress address = KivFmwSocketAddress::Loopback(type);
  EXPECT_OK(socket.Create(address));
  EXPECT_OK(socket.Bind(address));
  EXPECT_OK(socket.GetSockName(address));
  return address;
}

class Connection : public testing::Test {
 protected:
  void SetUp() override {
    KivFmwSocket listener;
    const KivFmwSocketAddress address = BindToLoopback(listener, SOCK_STREAM);
    ASSERT_OK(listener.Listen(1));
    ASSERT_OK(client_.Connect(address));
    ASSERT_OK(listener.Accept(server_.socket()));
  }

  KivFmwStreamSocket client_;
  KivFmwStreamSocket server_;
  char buffer_[8] = {};
  uint32_t done_ = 0;
};

TEST_F(Connection, CarriesBytesUntilThePeerCloses) {
  ASSERT_OK(server_.Write("abcde", 5));
  ASSERT_OK(server_.socket().Close());
  ASSERT_OK(client_.Read(buffer_, 2));
  ASSERT_OK(client_.Read(buffer_ + 2, 6, &done_));
  EXPECT_EQ(done_, 3U);
  EXPECT_STREQ(buffer_, "abcde");
  EXPECT_EQ(client_.Read(buffer_, 1), BAS_E_END_OF_DATA);
  EXPECT_OK(server_.socket().Close());
}

TEST_F(Connection, AnOverlappedReadPends) {
  KivFmwAsyncOperation operation;
  ASSERT_EQ(client_.Read(buffer_, 8, &done_, &operation), FMW_S_PENDING);
  ASSERT_OK(server_.Write("abc", 3));
  ASSERT_OK(operation.Wait(kPatienceMs));
  ASSERT_OK(operation.GetResult(done_));
  EXPECT_EQ(std::string(buffer_, done_), "abc");
}

TEST_F(Connection, TheWaiterSignalsOnlyTheSetThatIsReady) {
  KivFmwSocketSet readers;
  KivFmwSocketSet writers;
  KivFmwSocketWaiter waiter;
  ASSERT_OK(waiter.Start());
  for (KivFmwSocketSet* set : {&readers, &writers}) {
    ASSERT_OK(set->Initialize());
    ASSERT_OK(
        set->Add(client_.socket().handle(), set == &readers ? KivFmwSocketEvents::kRead : KivFmwSocketEvents::kWrite));
    ASSERT_OK(waiter.Register(*set));
  }
  EXPECT_OK(writers.event().Wait(kPatienceMs));
  EXPECT_EQ(readers.event().Wait(0), BAS_W_TIMEOUT);
  waiter.Unregister(readers);
  waiter.Unregister(writers);
  EXPECT_OK(writers.result());
}

TEST(Socket, ReportsAConnectionThatFails) {
  KivFmwSocket deaf;
  KivFmwStreamSocket client;
  EXPECT_EQ(client.Connect(BindToLoopback(deaf, SOCK_STREAM)), BAS_E_CONNECTION_REFUSED);
  EXPECT_FALSE(client.IsOpen());
  EXPECT_EQ(client.Connect({}), BAS_E_INVALIDARG);
}

TEST(Socket, TurnsAwayAnyPeerButTheExpectedOne) {
  KivFmwSocket listener;
  const KivFmwSocketAddress address = BindToLoopback(listener, SOCK_STREAM);
  ASSERT_OK(listener.Listen(2));
  KivFmwStreamSocket stranger, expected, accepted;
  ASSERT_OK(stranger.Connect(address));
  ASSERT_OK(expected.Connect(address));
  KivFmwSocketAddress own;
  ASSERT_OK(expected.socket().GetSockName(own));
  ASSERT_OK(listener.AcceptFrom(own, accepted.socket()));

  char byte = 0;
  ASSERT_OK(accepted.Write("x", 1));
  EXPECT_OK(expected.Read(&byte, 1));
  EXPECT_EQ(byte, 'x');
  EXPECT_EQ(stranger.Read(&byte, 1), BAS_E_END_OF_DATA);
}

TEST(Socket, ADatagramNamesItsSender) {
  KivFmwSocket sender;
  KivFmwSocket receiver;
  const KivFmwSocketAddress origin = BindToLoopback(sender, SOCK_DGRAM);
  ASSERT_OK(sender.SendTo("hi", 2, BindToLoopback(receiver, SOCK_DGRAM)));
  char text[3] = {};
  KivFmwSocketAddress seen;
  ASSERT_OK(receiver.RecvFrom(text, 2, seen));
  EXPECT_STREQ(text, "hi");
  EXPECT_EQ(memcmp(seen.Get(), origin.Get(), origin.length), 0);
}

}  // namespace
