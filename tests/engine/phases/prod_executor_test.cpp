#include "engine/phases/prod_executor.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "api/results.h"
#include "base/native/windows.h"
#include "tests/engine/phases/captured_log.h"
#include "tests/engine/phases/phase_fixture.h"

namespace {

using enum KivSetupMode;

// The product "a" has been installed from a package with two components.
class ProdExecutor : public PhaseTest {
 protected:
  void SetUp() override {
    PhaseTest::SetUp();
    Offer(L"a", L"core", 1, L"core.bin", "core 1");
    Offer(L"a", L"docs", 1, L"docs.txt", "docs 1");
    AddProduct(L"a", {.components = {L"core", L"docs"}});
    ASSERT_OK(Execute(kInstall));
    journal.clear();
  }

  ProductScript& product() { return scripts[L"a"]; }

  KivBasResult Execute(KivSetupMode mode) {
    product().mode = mode;
    return KivSetupProdExecutor(*context).Execute(L"a", KivSetupPass::kFirst);
  }

  void ExpectStaged(const char* core) {
    product().on_execute = [this, core] {
      EXPECT_EQ(product().files_path, scratch / L"temp\\unpack\\a");
      EXPECT_EQ(scratch.Read(L"temp\\unpack\\a\\core.bin"), core);
      EXPECT_EQ(scratch.Read(L"temp\\unpack\\a\\docs.txt"), "docs 1");
      return Answer(L"a", BAS_OK);
    };
  }

  void ExpectBackup(uint32_t build, const char* core) {
    EXPECT_EQ(RecordedBuild(L"a", L"core"), build);
    EXPECT_EQ(RecordedBuild(L"a", L"docs"), 1u);
    EXPECT_EQ(scratch.Read(L"backup\\a\\core.bin"), core);
  }

  static std::vector<std::string> Reminders(const CapturedLog& log) {
    std::vector<std::string> found;
    for (const std::string& trace : log.Traces())
      if (trace.find("still running") != std::string::npos) found.push_back(trace);
    return found;
  }

  // Repairs "a", whose module does `on_start` and then answers from another thread once the executor has logged it as
  // still running `reminders` times, reminding each `interval` milliseconds.
  KivBasResult RunAnsweredAfterReminders(
      const CapturedLog& log, uint32_t interval, size_t reminders, std::function<void()> on_start = [] {}) {
    std::jthread answering;
    product().on_execute = [&] {
      on_start();
      answering = std::jthread([&] {
        for (int polls = 0; Reminders(log).size() < reminders && polls < 600; ++polls)
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_OK(Answer(L"a", BAS_OK));
      });
      return BAS_OK;
    };
    product().mode = kRepair;
    const KivBasResult result = KivSetupProdExecutor(*context, interval).Execute(L"a", KivSetupPass::kFirst);
    answering.join();
    return result;
  }

  void ExpectNoBackup() {
    EXPECT_FALSE(scratch.Has(L"backup\\a"));
    EXPECT_EQ(scratch.Read(L"backup\\package_bck.cfg"), R"({"data_version":1,"products":[]})");
  }
};

TEST_F(ProdExecutor, RepairsFromTheBackupAndHasNothingToUpdateWithoutAPackage) {
  ASSERT_OK(package->RemoveProduct(L"a"));
  EXPECT_OK(Execute(kUpdate));
  EXPECT_EQ(Execute(kNone), KIV_S_SETUP_NOTHING_TO_DO);
  EXPECT_EQ(journal, Names{});

  ExpectStaged("core 1");
  EXPECT_OK(Execute(kRepair));
  EXPECT_EQ(journal, Names{L"a.execute"});
  ExpectBackup(1, "core 1");
}

TEST_F(ProdExecutor, ADownloadedUpdateReplacesTheBackupAndLeavesNoTemporaryFiles) {
  ASSERT_OK(package->RemoveProduct(L"a"));
  scratch.Write(L"temp\\download\\core.pkg");
  scratch.Write(L"temp\\unpack\\a\\core.bin", "core 2");
  scratch.Write(L"temp\\unpack\\a\\docs.txt", "left by an earlier run");
  ASSERT_OK(unpacked->SetComponent(L"a", L"core", 2, ToList({L"core.bin"})));

  ExpectStaged("core 2");
  EXPECT_OK(Execute(kUpdate));
  EXPECT_EQ(product().staged_builds, (std::map<std::wstring, uint32_t>{{L"core", 2}, {L"docs", 1}}));
  ExpectBackup(2, "core 2");
  EXPECT_FALSE(scratch.Has(L"temp\\download\\core.pkg"));
  EXPECT_FALSE(scratch.Has(L"temp\\unpack\\a"));
  EXPECT_EQ(scratch.Read(L"temp\\unpack\\package_tmp.cfg"), R"({"data_version":1,"products":[]})");
}

TEST_F(ProdExecutor, ARemovalThatTheProductCannotConfirmTakesTheBackupAway) {
  product().informs = false;
  EXPECT_OK(Execute(kUninstall));
  ExpectNoBackup();
}

enum class Outcome { kFails, kIsCancelled, kSucceeds };

// A run that fails, is cancelled or removes the product, and what the product's "product_info" and "component_list" say
// afterwards. Build 2 of "core" is offered, and the product's version text stays "1.0" throughout: only builds tell.
struct AfterARun {
  KivSetupMode mode;
  Outcome outcome;
  bool installed_before;
  bool installed;
  // The build of "core" that the product names afterwards, 0 where it cannot tell.
  uint32_t named_build;
  // 0 for no backup at all.
  uint32_t kept_build;
  bool answered_before = true;
};

std::ostream& operator<<(std::ostream& out, const AfterARun& c) {
  constexpr const char* kOutcomes[] = {" failed", " cancelled", " succeeded"};
  return out << static_cast<int>(c.mode) << kOutcomes[static_cast<int>(c.outcome)] << ", installed "
             << c.installed_before << (c.answered_before ? "" : " (unanswered)") << " then " << c.installed
             << " at build " << c.named_build;
}

class ProdExecutorOutcome : public ProdExecutor, public testing::WithParamInterface<AfterARun> {};

TEST_P(ProdExecutorOutcome, LeavesTheBackupOfTheBuildsThatTheProductNames) {
  const AfterARun& c = GetParam();
  Offer(L"a", L"core", 2, L"core.bin", "core 2");
  product().installed = c.installed_before;
  product().informs = c.answered_before;
  // A repair takes only the build that is installed.
  if (c.mode == kRepair) product().builds[L"core"] = 2;
  product().on_execute = [this, &c] {
    product().installed = c.installed;
    product().informs = true;
    product().builds[L"core"] = c.named_build;
    if (c.outcome == Outcome::kSucceeds) return Answer(L"a", BAS_OK);
    if (c.outcome == Outcome::kFails) return Answer(L"a", BAS_E_ACCESS_DENIED);
    Cancel();
    return BAS_OK;
  };
  constexpr KivBasResult kResults[] = {BAS_E_ACCESS_DENIED, BAS_E_ABORTED, BAS_OK};
  EXPECT_EQ(Execute(c.mode), kResults[static_cast<int>(c.outcome)]);
  if (c.kept_build == 0) return ExpectNoBackup();
  ExpectBackup(c.kept_build, c.kept_build == 1 ? "core 1" : "core 2");
}

INSTANTIATE_TEST_SUITE_P(
    , ProdExecutorOutcome,
    testing::ValuesIn(std::vector<AfterARun>{
        {kRepair, Outcome::kFails, true, false, 0, 0},
        {kRepair, Outcome::kIsCancelled, true, true, 1, 1},
        {kInstall, Outcome::kFails, true, true, 1, 1},
        // The module stopped before it recorded the new build, so a repair brings the old one back whole.
        {kUpdate, Outcome::kIsCancelled, true, true, 1, 1},
        // It had recorded it, so the files that it had been given are what a repair must bring back.
        {kUpdate, Outcome::kFails, true, true, 2, 2},
        {kInstall, Outcome::kIsCancelled, false, true, 2, 2},
        {kInstall, Outcome::kIsCancelled, false, true, 2, 2, /*answered_before=*/false},
        {kInstall, Outcome::kIsCancelled, false, false, 0, 0},
        // It cannot tell, or names a build that neither copy is of.
        {kUpdate, Outcome::kFails, true, true, 0, 0},
        {kUpdate, Outcome::kFails, true, true, 3, 0},
        {kUninstall, Outcome::kIsCancelled, true, true, 1, 1},
        // A removal brings no other build, so the copy is of the only one there can be.
        {kUninstall, Outcome::kFails, true, true, 0, 1},
        {kUninstall, Outcome::kFails, true, false, 0, 0},
        // The module reported the removal, but its record still says that the product is there.
        {kUninstall, Outcome::kSucceeds, true, true, 1, 1},
        {kUninstall, Outcome::kSucceeds, true, false, 0, 0},
    }));

TEST_F(ProdExecutor, AFailureLeavesTheBackupAloneWhenTheProductCannotSayWhatIsInstalled) {
  Offer(L"a", L"core", 2, L"core.bin", "core 2");
  product().informs = false;
  product().result = BAS_E_ACCESS_DENIED;
  EXPECT_EQ(Execute(kUpdate), BAS_E_ACCESS_DENIED);
  EXPECT_EQ(Execute(kUninstall), BAS_E_ACCESS_DENIED);
  ExpectBackup(1, "core 1");
}

TEST_F(ProdExecutor, TheBackupStaysWhenTheModuleNeverRan) {
  product().on_execute = [] { return BAS_E_ACCESS_DENIED; };
  EXPECT_EQ(Execute(kUninstall), BAS_E_ACCESS_DENIED);
  journal.clear();
  Cancel();
  EXPECT_EQ(Execute(kRepair), BAS_E_ABORTED);
  EXPECT_EQ(Execute(kUninstall), BAS_E_ABORTED);
  EXPECT_EQ(journal, Names{});
  ExpectBackup(1, "core 1");
}

TEST_F(ProdExecutor, AMissingSourceIsNotStaged) {
  ASSERT_OK(package->SetComponent(L"a", L"extra", 2, ToList({L"missing.bin"})));
  product().components.push_back(L"extra");
  EXPECT_EQ(Execute(kUpdate), BAS_E_FILE_NOT_FOUND);
  EXPECT_EQ(journal, Names{});
  ExpectBackup(1, "core 1");
}

// As a replacement of it that failed leaves it. Putting it back would undo the newer build, so it is missing.
TEST_F(ProdExecutor, ABackupOfAnotherBuildThanTheOneInstalledIsNoSource) {
  ASSERT_OK(package->RemoveProduct(L"a"));
  product().builds[L"core"] = 2;
  EXPECT_EQ(Execute(kRepair), BAS_E_INVALID_DATA);
  EXPECT_EQ(Execute(kInstall), BAS_E_INVALID_DATA);
  EXPECT_EQ(Execute(kUpdate), BAS_OK);
  EXPECT_EQ(journal, Names{});
  ExpectBackup(1, "core 1");

  // It is of the one build that there is where the product cannot tell.
  product().builds[L"core"] = 0;
  EXPECT_OK(Execute(kRepair));
  product().builds[L"core"] = 1;
  EXPECT_OK(Execute(kRepair));
  EXPECT_EQ(journal, (Names{L"a.execute", L"a.execute"}));
}

// Where every component comes from elsewhere, the files are staged where the backup's replacement puts its new files,
// and the backup keeps what the product was given. Where one comes from the backup, they are staged in the temporary
// folder, and the backup copies them from their source after the run: one that vanished meanwhile is not recorded.
class ProdExecutorStaging : public ProdExecutor, public testing::WithParamInterface<bool> {};

TEST_P(ProdExecutorStaging, ASourceThatVanishesMeanwhileIsKeptOnlyWhereItWasStagedBesideTheBackup) {
  const bool docs_from_backup = GetParam();
  if (docs_from_backup) {
    ASSERT_OK(package->RemoveProduct(L"a"));
  }
  Offer(L"a", L"core", 2, L"core.bin", "core 2");
  product().on_execute = [this, docs_from_backup] {
    const std::wstring staged = docs_from_backup ? L"temp\\unpack\\a" : L"backup\\a.new";
    EXPECT_EQ(product().files_path, scratch / staged);
    EXPECT_EQ(scratch.Has(L"temp\\unpack\\a"), docs_from_backup);
    EXPECT_EQ(scratch.Read(staged + L"\\core.bin"), "core 2");
    EXPECT_TRUE(DeleteFileW((scratch / L"package\\a\\core.bin").c_str()));
    return Answer(L"a", BAS_OK);
  };
  EXPECT_OK(Execute(kUpdate));
  ExpectBackup(docs_from_backup ? 1 : 2, docs_from_backup ? "core 1" : "core 2");
  EXPECT_FALSE(scratch.Has(L"backup\\a.new"));
  EXPECT_FALSE(scratch.Has(L"temp\\unpack\\a"));
}

INSTANTIATE_TEST_SUITE_P(DocsFromTheBackup, ProdExecutorStaging, testing::Bool());

// A file of it that cannot be replaced leaves the copy and its record as they were.
TEST_F(ProdExecutor, ABackupThatCannotBeReplacedWholeStaysAsItWas) {
  Offer(L"a", L"core", 2, L"core.bin", "core 2");
  Offer(L"a", L"docs", 2, L"docs.txt", "docs 2");
  for (const wchar_t* held : {L"backup\\a\\core.bin", L"backup\\a\\docs.txt"}) {
    const std::wstring path = scratch / held;
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_OK(Execute(kUpdate));
    CloseHandle(file);
    ExpectBackup(1, "core 1");
    EXPECT_EQ(scratch.Read(L"backup\\a\\docs.txt"), "docs 1") << held;
    EXPECT_FALSE(scratch.Has(L"backup\\a.new"));
    EXPECT_FALSE(scratch.Has(L"backup\\a.previous"));
    EXPECT_FALSE(scratch.Has(L"backup\\replacement.json"));
  }

  EXPECT_OK(Execute(kUpdate));
  EXPECT_EQ(RecordedBuild(L"a", L"docs"), 2u);
  EXPECT_EQ(scratch.Read(L"backup\\a\\docs.txt"), "docs 2");
}

// Its last rename is the point of no return: a record that cannot be saved after it leaves the journal for the next
// start to finish, and no other replacement begins meanwhile, so that no journal is written over another.
TEST_F(ProdExecutor, ABackupWhoseRecordCannotBeSavedIsLeftForTheNextStartToFinish) {
  Offer(L"a", L"core", 2, L"core.bin", "core 2");
  Offer(L"a", L"docs", 2, L"docs.txt", "docs 2");
  const std::wstring record = scratch / L"backup\\package_bck.cfg";
  const HANDLE file = CreateFileW(record.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_OK(Execute(kUpdate));
  CloseHandle(file);
  const std::string journal_text = scratch.Read(L"backup\\replacement.json");
  EXPECT_NE(journal_text.find(R"("builds":{"core":2,"docs":2})"), std::string::npos) << journal_text;
  EXPECT_EQ(scratch.Read(L"backup\\a\\docs.txt"), "docs 2");

  Offer(L"a", L"docs", 3, L"docs.txt", "docs 3");
  EXPECT_OK(Execute(kUpdate));
  EXPECT_EQ(scratch.Read(L"backup\\replacement.json"), journal_text);
  EXPECT_EQ(scratch.Read(L"backup\\a\\docs.txt"), "docs 2");
}

TEST_F(ProdExecutor, OnlyTheProductsOwnAnswerEndsTheWaitAndACancelIsPassedOn) {
  AddProduct(L"A", {});
  std::jthread others;
  product().on_execute = [&] {
    others = std::jthread([this] {
      EXPECT_OK(Answer(L"A", BAS_OK));
      EXPECT_OK(hub->Broadcast(L"a", L"progress", L"{}"));
      Cancel();
    });
    return BAS_OK;
  };
  EXPECT_EQ(Execute(kRepair), BAS_E_ABORTED);
  EXPECT_EQ(journal, (Names{L"a.execute", L"a.cancel"}));
}

// Products run one at a time, so an answer under the name of none is the running product's, whose module was built for
// a product of that name and never answers under this one's.
TEST_F(ProdExecutor, AnAnswerUnderTheNameOfNoLoadedProductFailsTheProductThatRuns) {
  const CapturedLog log(scratch, L"SETUP.PRODEXECUTOR");
  std::jthread answering;
  product().on_execute = [&] {
    answering = std::jthread([this] { EXPECT_OK(Answer(L"clock", BAS_OK)); });
    return BAS_OK;
  };
  EXPECT_EQ(Execute(kRepair), KIV_E_SETUP_MODULE_OF_ANOTHER_PRODUCT);
  answering.join();
  std::vector<std::string> errors;
  for (const std::string& trace : log.Traces())
    if (trace.starts_with("ERROR")) errors.push_back(trace);
  EXPECT_EQ(errors,
            (std::vector<std::string>{"ERROR 'ERRORCODE:0xe001f91a', 'STR:a', 'STR:clock', 'STR:exec_prod_finished'"}));
}

TEST_F(ProdExecutor, AProductThatRunsLongIsLoggedAsStillRunningOnceForEachInterval) {
  const CapturedLog log(scratch, L"SETUP.PRODEXECUTOR");
  EXPECT_OK(RunAnsweredAfterReminders(log, 1'000, 2));
  const std::vector<std::string> found = Reminders(log);
  ASSERT_GE(found.size(), 2u);
  EXPECT_EQ(found[0], "INFO 'STR:still running', 'STR:a', 'STR:exec_prod_finished', 'DWORD:0x00000001'");
  EXPECT_EQ(found[1], "INFO 'STR:still running', 'STR:a', 'STR:exec_prod_finished', 'DWORD:0x00000002'");
}

// A module raises its events under its product's name, so one that it calls "cancel" is not the engine's own.
TEST_F(ProdExecutor, AModulesEventNamedCancelCancelsNothing) {
  const CapturedLog log(scratch, L"SETUP.PRODEXECUTOR");
  EXPECT_OK(RunAnsweredAfterReminders(log, 100, 1, [this] { EXPECT_OK(hub->Broadcast(L"a", L"cancel", {})); }));
  EXPECT_EQ(journal, (Names{L"a.execute"}));
}

TEST_F(ProdExecutor, AnUnreadableAnswerEndsTheWait) {
  product().on_execute = [this] { return hub->Broadcast(L"a", L"exec_prod_finished", L"{"); };
  EXPECT_EQ(Execute(kRepair), BAS_E_INVALID_DATA);
}

TEST_F(ProdExecutor, TheRestartModeOnlyRises) {
  for (const auto& [asked, after] : {std::pair{0u, 0u}, {1, 1}, {0, 1}, {2, 2}, {1, 2}}) {
    product().restart = KivSetupRestartMode{asked};
    EXPECT_OK(Execute(kRepair));
    EXPECT_EQ(variables->GetRestartMode(), KivSetupRestartMode{after}) << asked;
  }
}

}  // namespace
