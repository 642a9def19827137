#include <map>
#include <thread>

#include "api/channel_factory.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"

namespace {

struct Recorder final : KivSetupEventSink {
  KivBasResult OnEvent(KivBasStringView source, KivBasStringView name, KivBasStringView json) override {
    heard.push_back(ToStd(source) + L'|' + ToStd(name) + L'|' + ToStd(json));
    return answer;
  }

  std::vector<std::wstring> heard;
  KivBasResult answer = BAS_OK;
  KivSetupSubscription token;
};

class EventsHub : public testing::Test {
 protected:
  KivBasRefPtr<KivSetupApiEvents> hub_ = KivBasMakeRef<KivSetupApiEvents>();
  Recorder sinks_[3];
};

TEST_F(EventsHub, ReachesEverySinkAndAnswersTheLastFailure) {
  EXPECT_OK(hub_->Broadcast(L"", L"unheard", L""));
  std::map<void*, Recorder*> by_token;
  for (Recorder& sink : sinks_) {
    ASSERT_OK(hub_->Subscribe(sink, sink.token));
    by_token[sink.token.Get()] = &sink;
  }
  by_token.begin()->second->answer = BAS_E_FAIL;
  std::next(by_token.begin())->second->answer = BAS_E_ABORTED;

  EXPECT_EQ(hub_->Broadcast(L"core", L"done", L"{}"), BAS_E_ABORTED);
  for (const Recorder& sink : sinks_) EXPECT_EQ(sink.heard, std::vector<std::wstring>{L"core|done|{}"});
}

TEST_F(EventsHub, ASubscriptionEndsWithItsTokenOrOnRequest) {
  Recorder& sink = sinks_[0];
  KivSetupSubscription second;
  ASSERT_OK(hub_->Subscribe(sink, sink.token));
  ASSERT_OK(hub_->Subscribe(sink, second));
  EXPECT_OK(hub_->Broadcast(L"", L"twice", L""));
  second.Reset();
  EXPECT_OK(hub_->Broadcast(L"", L"once", L""));
  EXPECT_OK(hub_->Unsubscribe(sink.token.Get()));
  EXPECT_EQ(hub_->Unsubscribe(sink.token.Get()), BAS_S_NOT_FOUND);
  EXPECT_OK(hub_->Broadcast(L"", L"never", L""));
  EXPECT_EQ(sink.heard, (std::vector<std::wstring>{L"|twice|", L"|twice|", L"|once|"}));

  EXPECT_EQ(hub_.Detach()->Release(), 1) << "the token keeps the hub";
}

TEST_F(EventsHub, SubscribesNothingWhenMemoryRunsOut) {
  Recorder& sink = sinks_[0];
  FailEachAllocation([&] { return hub_->Subscribe(sink, sink.token); },
                     [&] {
                       EXPECT_OK(hub_->Broadcast(L"", L"unheard", L""));
                       EXPECT_TRUE(sink.heard.empty() && !sink.token);
                     });
}

TEST_F(EventsHub, AllSinksSeeOneOrder) {
  constexpr size_t kEvents = 2000;
  for (Recorder& sink : sinks_) ASSERT_OK(hub_->Subscribe(sink, sink.token));
  const auto raise = [&](const wchar_t* source) {
    for (size_t i = 0; i < kEvents; ++i) EXPECT_OK(hub_->Broadcast(source, std::to_wstring(i), L""));
  };
  std::thread other(raise, L"a");
  raise(L"b");
  other.join();
  EXPECT_EQ(sinks_[0].heard.size(), 2 * kEvents);
  EXPECT_TRUE(sinks_[0].heard == sinks_[1].heard && sinks_[1].heard == sinks_[2].heard);
}

TEST_F(EventsHub, IsHandedToModulesTogetherWithChannelsOnTheRouter) {
  const auto router = KivBasMakeRef<KivFmwMessageRouter>();
  ASSERT_OK(router->Initialize(KivFmwRouterRole::kServer, L""));
  KivSetupChannelFactory factory(hub_, router);

  KivBasRefPtr<KivBasRefObject> hub, first;
  ASSERT_OK(factory.GetObject(kEventsHubId, hub.ReleaseAndGetAddressOf()));
  EXPECT_EQ(hub.Get(), hub_.Get());
  ASSERT_OK(factory.GetObject(kMessageChannelId, first.ReleaseAndGetAddressOf()));
  EXPECT_OK(static_cast<KivFmwMessageChannel&>(*first).Initialize(L"product"));
  KivBasRefPtr<KivFmwMessageChannel> second;
  ASSERT_OK(factory.CreateMessageChannel(second));
  EXPECT_EQ(second->Initialize(L"product"), FMW_E_ALREADY_REGISTERED);
}

TEST(ChannelFactory, LeavesTheOutputAloneForWhatItDoesNotHave) {
  KivSetupChannelFactory factory(nullptr, nullptr);
  KivBasRefObject* object = &factory;
  EXPECT_EQ(factory.GetObject(GUID{}, nullptr), BAS_E_INVALIDARG);
  EXPECT_EQ(factory.GetObject(GUID{}, &object), BAS_E_NOT_FOUND);
  EXPECT_EQ(factory.GetObject(kMessageChannelId, &object), BAS_E_OUTOFMEMORY);
  EXPECT_EQ(factory.GetObject(kEventsHubId, &object), BAS_E_OUTOFMEMORY);
  EXPECT_EQ(object, &factory);
}

}  // namespace
