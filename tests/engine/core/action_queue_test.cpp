#include "engine/action_queue.h"

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/printers.h"
#include "tests/support/results.h"

namespace {

constexpr uint32_t kPatience = 60'000;

class ActionQueue : public testing::Test, private KivSetupActionHandler {
 protected:
  void HandleAction(KivBasStringView action, KivBasStringView json, KivBasStringView product) override {
    handled.push_back(ToStd(action) + L"|" + ToStd(json) + L"|" + ToStd(product));
    if (during) during(action);
  }

  std::vector<std::wstring> handled;
  std::function<void(KivBasStringView)> during;
  KivSetupActionQueue queue{*this};
};

TEST_F(ActionQueue, TakesCommandsOnlyWhileItRuns) {
  EXPECT_EQ(queue.Enqueue(L"early", {}, {}), BAS_E_NOT_INITIALIZED);
  EXPECT_EQ(queue.Stop(), BAS_E_NOT_INITIALIZED);
  ASSERT_OK(queue.Start());
  EXPECT_EQ(queue.Start(), BAS_E_INVALID_DATA);
  EXPECT_OK(queue.Stop());
  EXPECT_EQ(queue.Enqueue(L"late", {}, {}), BAS_E_NOT_INITIALIZED);
  EXPECT_TRUE(handled.empty());
}

TEST_F(ActionQueue, CopiesCommandsBehindOneThatBlocksAndRunsThemAllBeforeItStops) {
  KivBasEvent entered;
  KivBasEvent proceed;
  ASSERT_OK(entered.Create(KivBasEventReset::kManual));
  ASSERT_OK(proceed.Create(KivBasEventReset::kManual));
  during = [&](KivBasStringView action) {
    EXPECT_OK(entered.Set());
    EXPECT_OK(proceed.Wait(kPatience));
    if (action == L"third") {
      EXPECT_OK(queue.Enqueue(L"from within", {}, {}));
    }
  };
  ASSERT_OK(queue.Start());
  EXPECT_OK(queue.Enqueue(L"first", {}, {}));
  EXPECT_OK(entered.Wait(kPatience));
  std::wstring json = L"{}";
  EXPECT_OK(queue.Enqueue(L"second", json, L"core"));
  json = L"[]";
  EXPECT_OK(queue.Enqueue(L"third", json, {}));
  EXPECT_OK(proceed.Set());
  EXPECT_OK(queue.Stop());
  EXPECT_EQ(handled, (std::vector<std::wstring>{L"first||", L"second|{}|core", L"third|[]|", L"from within||"}));
}

TEST_F(ActionQueue, RunsEveryCommandThatItAcceptedWhileStopping) {
  ASSERT_OK(queue.Start());
  size_t accepted = 0;
  std::thread caller([&] {
    while (accepted < 2000 && Succeeded(queue.Enqueue(L"a", {}, {}))) ++accepted;
  });
  EXPECT_OK(queue.Stop());
  caller.join();
  EXPECT_EQ(handled.size(), accepted);
}

}  // namespace
