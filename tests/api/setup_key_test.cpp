#include <string>

#include "api/setup_key.h"
#include "services/reg_key_service.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"
#include "tests/support/trace_recorder.h"

namespace {

// The registry as a table of answers, on a 64-bit Windows.
class ScriptedRegistry final : public KivBasRegKeyService {
 public:
  ScriptedRegistry() : KivBasRegKeyService(HKEY_LOCAL_MACHINE) {}

  bool Is64BitWindows() override { return true; }
  KivBasResult SetOptions(KivBasRegOptions options) override {
    view = options;
    return view_result;
  }
  KivBasResult Open(KivBasStringView path) override {
    opened = ToStd(path);
    return open_result;
  }
  KivBasResult ReadString(KivBasStringView name, KivBasStringBuffer text) override {
    read = ToStd(name);
    return Failed(read_result) ? read_result : text.Assign(value);
  }

  KivBasResult view_result = BAS_OK;
  KivBasResult open_result = BAS_OK;
  KivBasResult read_result = BAS_OK;
  const wchar_t* value = L"1";
  KivBasRegOptions view = KivBasRegOptions::kDefaultView;
  std::wstring opened, read;
};

TEST(InstalledBeta, IsOnlyTheExactMarkAndWhatCannotBeReadIsNoBeta) {
  const struct {
    KivBasResult open_result, read_result;
    const wchar_t* value;
    bool beta;
  } cases[] = {
      {BAS_OK, BAS_OK, L"1", true},
      {BAS_OK, BAS_OK, L"1 ", false},
      {BAS_OK, BAS_OK, L"0", false},
      {BAS_OK, BAS_OK, L"", false},
      {BAS_E_KEY_NOT_FOUND, BAS_OK, L"1", false},
      {BAS_E_ACCESS_DENIED, BAS_OK, L"1", false},
      {BAS_OK, BAS_E_FILE_NOT_FOUND, L"1", false},
      {BAS_OK, BAS_E_WRONG_TYPE, L"1", false},
  };
  for (const auto& [open_result, read_result, value, beta] : cases) {
    SCOPED_TRACE(testing::PrintToString(value));
    ScriptedRegistry registry;
    registry.open_result = open_result;
    registry.read_result = read_result;
    registry.value = value;
    TraceRecorder traces;
    bool answer = !beta;
    EXPECT_OK(SetupReadInstalledBeta(registry, traces.logger(), answer));
    EXPECT_EQ(answer, beta);
    EXPECT_EQ(registry.view, KivBasRegOptions::kView64);
    EXPECT_EQ(registry.opened, L"SOFTWARE\\KIV\\Setup");
    EXPECT_EQ(registry.read, Failed(open_result) ? L"" : L"beta");
    EXPECT_TRUE(traces.At(KivLogLevel::kError).empty());
  }
}

TEST(InstalledBeta, AViewThatCannotBeChosenIsAFailureAndNothingIsRead) {
  ScriptedRegistry registry;
  registry.view_result = KIV_E_REG_VIEW_NEEDS_64BIT;
  TraceRecorder traces;
  bool beta = true;
  EXPECT_EQ(SetupReadInstalledBeta(registry, traces.logger(), beta), KIV_E_REG_VIEW_NEEDS_64BIT);
  EXPECT_FALSE(beta);
  EXPECT_EQ(registry.opened, L"");
  EXPECT_TRUE(traces.Has(KivLogLevel::kError, L"0xe001003a"));
}

TEST(InstalledBeta, IsReadFromTheMachinesRecord) {
  bool beta = true;
  EXPECT_OK(SetupReadInstalledBeta({}, beta));
  EXPECT_FALSE(beta);

  KivBasRegKey key(HKEY_LOCAL_MACHINE);
  ASSERT_OK(key.SetOptions(KivBasRegViewIfAny(KivBasRegOptions::kView64)));
  ASSERT_OK(key.Create(kSetupKeyPath));
  ASSERT_OK(key.WriteString(kSetupValueBeta, kSetupBetaMark));
  EXPECT_OK(SetupReadInstalledBeta({}, beta));
  EXPECT_TRUE(beta);
  key.Close();
  EXPECT_OK(key.DeleteSubkeyTree(kSetupKeyPath));
}

}  // namespace
