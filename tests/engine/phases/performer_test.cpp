/*
 * Runs the performer over ordered lists of three scripted products and checks the combined result
 * of the pass together with the journal, which shows who got which command and in what order. Each
 * test first sets results, restart modes or an execute callback in `scripts` and then calls
 * Perform, which starts with an empty journal and a new performer.
 */
#include "engine/phases/performer.h"

#include "api/results.h"
#include "tests/engine/phases/captured_log.h"
#include "tests/engine/phases/phase_fixture.h"

namespace {

using enum KivSetupMode;

// "b" requires "a", and "c" stands alone.
class Performer : public PhaseTest {
 protected:
  void SetUp() override {
    PhaseTest::SetUp();
    AddProduct(L"a");
    AddProduct(L"b", {.required = {L"a"}});
    AddProduct(L"c");
  }

  KivBasResult Perform(KivSetupMode mode, const Names& ordered) {
    journal.clear();
    for (const std::wstring& name : ordered) scripts[name].mode = mode;
    return KivSetupPerformer(*context).Perform(ToList(ordered), mode, KivSetupPass::kFirst);
  }
};

TEST_F(Performer, AProductRunsOnlyAfterAllThatItRequiresHaveSucceeded) {
  const CapturedLog log(scratch, L"SETUP.SETUPPERFORMER");
  EXPECT_OK(Perform(kInstall, {}));
  EXPECT_OK(Perform(kInstall, {L"a", L"b", L"c"}));
  EXPECT_EQ(journal, (Names{L"a.execute", L"b.execute", L"c.execute"}));
  // "a" succeeded in the pass before, yet that does not count here: it is not in this list, so "b"
  // fails and the whole pass with it.
  EXPECT_EQ(Perform(kInstall, {L"b"}), KIV_E_SETUP_ALL_PRODUCTS_FAILED);
  // Whoever reads the log of a failed run learns which product stopped which, and by what code.
  EXPECT_TRUE(log.Holds("ERROR 'ERRORCODE:0xe001f91c', 'STR:b', 'STR:a'")) << testing::PrintToString(log.Traces());

  scripts[L"a"].result = BAS_E_FAIL;
  EXPECT_EQ(Perform(kInstall, {L"a", L"b", L"c"}), KIV_W_SETUP_SOME_PRODUCTS_FAILED);
  EXPECT_EQ(journal, (Names{L"a.execute", L"b.mode", L"c.execute"}));
  // Perform had set this to kInstall, so kNone can only have come with the "b.mode" command.
  EXPECT_EQ(scripts[L"b"].mode, kNone);
}

TEST_F(Performer, ARemovalEndsAtTheFirstFailure) {
  scripts[L"b"].result = BAS_E_FAIL;
  EXPECT_EQ(Perform(kUninstall, {L"c", L"b", L"a"}), KIV_W_SETUP_SOME_PRODUCTS_FAILED);
  EXPECT_EQ(journal, (Names{L"c.execute", L"b.execute"}));
}

TEST_F(Performer, OnlyARestartAtOnceEndsThePass) {
  scripts[L"a"].restart = KivSetupRestartMode::kAtEnd;
  scripts[L"b"].restart = KivSetupRestartMode::kAtOnce;
  EXPECT_OK(Perform(kInstall, {L"a", L"b", L"c"}));
  EXPECT_EQ(journal, (Names{L"a.execute", L"b.execute"}));
}

TEST_F(Performer, ACancelEndsThePassEvenIfTheProductFinishes) {
  scripts[L"a"].on_execute = [this] {
    // Sets the variable without the broadcast that Cancel adds, and the product still answers with
    // success, so the abort comes from the variable alone.
    KIV_TRY(variables->SetBool(svCanceled, true));
    return Answer(L"a", BAS_OK);
  };
  EXPECT_EQ(Perform(kInstall, {L"a", L"c"}), BAS_E_ABORTED);
  EXPECT_EQ(journal, Names{L"a.execute"});
}

}  // namespace
