#include "engine/prepare/sub_actions.h"

#include <vector>

#include "api/events_hub.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"

namespace {

// Every step raises the events that the test has laid out.
class SubActions : public testing::Test, private KivSetupActionHandler {
 protected:
  void HandleAction(KivBasStringView action, KivBasStringView json, KivBasStringView) override {
    command = ToStd(action) + ToStd(json);
    for (const auto& [source, name, body] : events) (void)hub.Broadcast(source, name, body);
  }

  struct Event {
    const wchar_t* source;
    const wchar_t* name;
    const wchar_t* body;
  };

  std::vector<Event> events;
  std::wstring command;
  KivSetupApiEvents hub;
  KivSetupSubActions actions{*this, hub, {}};
  KivSetupStepOutcome outcome;
};

TEST_F(SubActions, TheFirstEventOfTheRightNameCounts) {
  events = {{L"", L"prepare_ui_finished", LR"({"data_version":1,"result":1,"canceled":false})"},
            {L"", L"prepare_setup_finished", LR"({"data_version":1,"result":-536805289,"canceled":true})"},
            {L"", L"prepare_setup_finished", LR"({"data_version":1,"result":0,"canceled":false})"}};
  KivBasStringVector products;
  ASSERT_OK(products.PushBack(L"core"));
  EXPECT_OK(actions.RunPrepareSetup(products, outcome));
  EXPECT_EQ(command, LR"(prepare_setup{"data_version":1,"products":["core"]})");
  EXPECT_EQ(outcome.result, BAS_E_ABORTED);
  EXPECT_TRUE(outcome.canceled);
}

TEST_F(SubActions, AnExecutionHasABodyOfItsOwn) {
  events = {{L"", L"exec_finished", LR"({"data_version":1,"result":0,"restart":2,"canceled":1})"}};
  EXPECT_OK(actions.RunExecute(outcome));
  EXPECT_EQ(command, L"execute");
  EXPECT_TRUE(outcome.canceled);
}

TEST_F(SubActions, AStepWithoutAReadableEventFails) {
  events = {{L"", L"package_finished", L"[]"},
            {L"", L"self_update_finished",
             LR"({"data_version":1,"result":0,"canceled":false,"continue_state":4,
                "api_dll_dir":"","setup_exe_path":"","setup_exe_params":""})"}};
  EXPECT_EQ(actions.RunPrepareUi(outcome), BAS_E_INVALID_DATA);
  EXPECT_EQ(actions.RunPackage(L"QQ==", outcome), BAS_E_INVALID_DATA);
  KivSetupSelfUpdateResult update;
  EXPECT_EQ(actions.RunSelfUpdate(update), BAS_E_INVALID_DATA);
}

// Product modules raise their events on the same hub, under names of their own choosing but with their own name as the
// source: one that takes an engine event's name is not the step's outcome.
TEST_F(SubActions, AModulesEventUnderAStepsNameIsNotItsOutcome) {
  events = {{L"notes", L"prepare_ui_finished", LR"({"data_version":1,"result":-536805289,"canceled":true})"}};
  EXPECT_EQ(actions.RunPrepareUi(outcome), BAS_E_INVALID_DATA);

  events.push_back({L"", L"prepare_ui_finished", LR"({"data_version":1,"result":1,"canceled":false})"});
  EXPECT_OK(actions.RunPrepareUi(outcome));
  EXPECT_EQ(outcome.result, KivBasResult{1});
  EXPECT_FALSE(outcome.canceled);
}

}  // namespace
