#include "engine/setup_api.h"

#include "api/json/engine_bodies.h"
#include "api/results.h"
#include "base/object/module_lock.h"
#include "base/sync/event.h"
#include "services/instance_mutex.h"
#include "system/startup/framework.h"
#include "tests/support/environment_variable.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/scratch_key.h"

namespace {

// Keeps the events, and refuses those without a body.
struct Journal : KivSetupEventSink {
  Journal() {
    EXPECT_OK(prepared.Create(KivBasEventReset::kManual));
    EXPECT_OK(finalized.Create(KivBasEventReset::kManual));
  }

  KivBasResult OnEvent(KivBasStringView, KivBasStringView name, KivBasStringView json) override {
    events += ToStd(name) + L" ";
    last_body = ToStd(json);
    if (name == L"prepare_finished") return prepared.Set();
    if (name == L"finalize_finished") return finalized.Set();
    return json.IsEmpty() ? BAS_E_FAIL : BAS_OK;
  }

  std::wstring events;
  std::wstring last_body;
  KivBasEvent prepared;
  KivBasEvent finalized;
};

class SetupApi : public testing::Test {
 protected:
  void SetUp() override { ASSERT_OK(KivBasStartFramework()); }
  void TearDown() override {
    engine.Reset();
    EXPECT_EQ(lock.Count(), 0);
  }

  void Start() {
    ASSERT_OK(engine.Create<KivSetupApi>(&lock));
    ASSERT_OK(engine->Initialize());
  }

  std::wstring Ask(KivBasStringView name) {
    KivBasString json;
    EXPECT_OK(engine->GetInfo(name, {}, json)) << ToStd(name);
    return ToStd(json);
  }

  KivBasResult SetInstallBase(KivBasStringView folder) {
    KivBasString json;
    KIV_TRY(SetupJsonWriteInstallBaseDir(folder, json));
    return engine->SetParam(L"install_base_path", json, {});
  }

  const std::wstring base = L"KivSetup_2cd25579-8334-42dd-901a-6c98f5133bca";
  const ScratchFolder temp;
  const EnvironmentVariable tmp{L"TMP", temp.path().c_str()};
  KivBasModuleLock lock;
  Journal journal;
  KivBasRefPtr<KivSetupEngine> engine;
  KivBasString answer;
};

TEST_F(SetupApi, RefusesCallsThatComeTooEarly) {
  ASSERT_OK(engine.Create<KivSetupApi>(&lock));
  EXPECT_EQ(lock.Count(), 1);
  KivSetupSubscription token;
  EXPECT_EQ(engine->GetInfo(L"products", {}, answer), BAS_E_NOT_INITIALIZED);
  EXPECT_EQ(engine->SetParam(L"offline", {}, {}), BAS_E_NOT_INITIALIZED);
  EXPECT_EQ(engine->RunCommand(L"cancel", {}, {}), BAS_E_NOT_INITIALIZED);
  EXPECT_EQ(engine->Subscribe(journal, token), BAS_E_NOT_INITIALIZED);
  ASSERT_OK(engine->Initialize());
  EXPECT_EQ(engine->GetInfo(L"legal_doc_dir", {}, answer), BAS_E_NOT_INITIALIZED);
}

TEST_F(SetupApi, AnswersByExactName) {
  Start();
  EXPECT_EQ(Ask(L"products"), LR"({"products":[]})");
  EXPECT_EQ(Ask(L"products_info"), LR"({"data_version":1,"products":[]})");
  EXPECT_EQ(Ask(L"setup_info"), LR"({"beta":false,"data_version":1})");
  EXPECT_EQ(Ask(L"initial_environment_check"), LR"({"data_version":1,"result":0})");
  EXPECT_EQ(engine->GetInfo(L"Products", {}, answer), BAS_E_INVALIDARG);
  EXPECT_EQ(engine->GetInfo(L"setup_ui_files_dirs", {}, answer), BAS_E_NOT_FOUND);
  EXPECT_EQ(engine->GetInfo(L"products", L"core", answer), KIV_E_SETUP_PRODUCT_NOT_LOADED);
  EXPECT_EQ(engine->SetParam(L"", {}, {}), BAS_E_INVALIDARG);
}

TEST_F(SetupApi, TheInstallBaseChangesOnlyUntilTheSetupIsInstalled) {
  Start();
  EXPECT_OK(SetInstallBase(L"C:\\One"));
  EXPECT_EQ(SetInstallBase(L"C:\\..\\Two"), KIV_E_SETUP_PATH_INVALID);
  EXPECT_EQ(Ask(L"install_base_path"), LR"({"data_version":1,"install_base_dir":"C:\\One"})");

  const ScratchKey key(HKEY_LOCAL_MACHINE, L"SOFTWARE\\KIV", KEY_WOW64_64KEY);
  key.SetText(L"Setup", L"install_base_path", L"C:\\Suite");
  key.SetText(L"Setup", L"Setup_exe_path", L"C:\\Suite\\Setup\\kivsetupx.exe");
  key.SetText(L"Setup", L"Version", L"281474976710657");
  Start();
  EXPECT_OK(SetInstallBase(L"c:\\SUITE"));
  EXPECT_EQ(SetInstallBase(L"C:\\One"), KIV_E_SETUP_PATH_LOCKED);
  EXPECT_EQ(Ask(L"install_base_path"), LR"({"data_version":1,"install_base_dir":"C:\\Suite"})");
}

TEST_F(SetupApi, CancelIsHeardAtOnceAndASubscriptionKeepsTheEngine) {
  Start();
  KivSetupSubscription token;
  ASSERT_OK(engine->Subscribe(journal, token));
  // Only the exact name cancels on the caller's thread; this one is queued as an action that nobody knows.
  EXPECT_OK(engine->RunCommand(L"Cancel", {}, {}));
  EXPECT_EQ(journal.events, L"");
  EXPECT_OK(engine->RunCommand(L"cancel", {}, {}));
  EXPECT_EQ(journal.events, L"cancel ");
  engine.Reset();
  EXPECT_TRUE(temp.Has(base));
  token.Reset();
  EXPECT_FALSE(temp.Has(base));
}

TEST_F(SetupApi, IgnoresTheCaseOfOnlyTwoActionNames) {
  Start();
  KivSetupSubscription token;
  ASSERT_OK(engine->Subscribe(journal, token));
  // The queue runs them in order, so the last one's end shows that the others have been handled.
  ASSERT_OK(engine->RunCommand(L"Prepare", {}, {}));
  ASSERT_OK(engine->RunCommand(L"EXECUTE", {}, {}));
  ASSERT_OK(engine->RunCommand(L"FINALIZE", {}, {}));
  ASSERT_OK(journal.finalized.Wait(120'000));
  EXPECT_EQ(journal.events, L"finalize_started finalize_finished ");
}

TEST_F(SetupApi, PrepareEndsWithAnAnswerAlthoughASinkRefusedItsStart) {
  Start();
  KivSetupSubscription token;
  ASSERT_OK(engine->Subscribe(journal, token));
  ASSERT_OK(engine->RunCommand(L"prepare", LR"({"data_version":1,"command_line":"/pck=x /update"})", {}));
  ASSERT_OK(journal.prepared.Wait(120'000));
  EXPECT_EQ(journal.events, L"prepare_started prepare_finished ");
  EXPECT_EQ(journal.last_body,
            LR"({"action":2,"api_dll_dir":"","data_version":1,"init_result":0,)"
            LR"("result":-536805307,"setup_exe_params":"","setup_exe_path":""})");
}

TEST_F(SetupApi, ASecondSetupLeavesTheTemporaryFolderAloneEvenWithoutPreparing) {
  KivBasRefPtr<KivBasInstanceMutex> first;
  ASSERT_OK(CreateInstanceMutex(kSetupInstanceName, {}, first));
  ASSERT_OK(first->Acquire());
  temp.Write(base + L"\\download\\half.bin");
  Start();
  engine.Reset();
  EXPECT_TRUE(temp.Has(base + L"\\download\\half.bin"));
}

TEST_F(SetupApi, StartsOverADamagedListOfUnpackedFiles) {
  temp.Write(base + L"\\install\\package_tmp.cfg", R"({"data_version":1,"prod)");
  Start();
}

}  // namespace
