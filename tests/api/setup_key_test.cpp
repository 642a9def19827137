/*
 * Checks when the values under the setup's registry key count as those of an installed setup,
 * above all the beta mark. Two tests hand the reader a scripted registry, which answers from a
 * table and records the view, path and names asked for. The last one writes the values one by one
 * under HKEY_LOCAL_MACHINE, reads between the writes, and deletes the key at the end.
 */
#include <map>
#include <string>
#include <vector>

#include "api/setup_key.h"
#include "base/text/string.h"
#include "services/reg_key_service.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"
#include "tests/support/trace_recorder.h"

namespace {

// The registry as a table of answers, on a 64-bit Windows: a whole registration of a beta, less what a case takes away.
class ScriptedRegistry final : public KivBasRegKeyService {
 public:
  ScriptedRegistry() : KivBasRegKeyService(HKEY_LOCAL_MACHINE) {}

  bool Is64BitWindows() override { return true; }
  KivBasResult SetOptions(KivBasRegOptions options) override {
    // Recorded even when view_result is a failure, so a test can see which view was asked for.
    view = options;
    return view_result;
  }
  KivBasResult Open(KivBasStringView path) override {
    opened = ToStd(path);
    return open_result;
  }
  KivBasResult ReadString(KivBasStringView name, KivBasStringBuffer text) override {
    // The name is noted before the lookup, so a value that is missing counts as read as well.
    read.push_back(ToStd(name));
    const auto found = values.find(ToStd(name));
    return found == values.end() ? missing_result : text.Assign(found->second.c_str());
  }

  KivBasResult view_result = BAS_OK;
  KivBasResult open_result = BAS_OK;
  KivBasResult missing_result = BAS_E_FILE_NOT_FOUND;
  std::map<std::wstring, std::wstring> values = {
      {L"Setup_exe_path", L"C:\\Kiv\\Setup\\kivsetupx.exe"}, {L"Version", L"281474976710657"}, {L"beta", L"1"}};
  KivBasRegOptions view = KivBasRegOptions::kDefaultView;
  std::wstring opened;
  std::vector<std::wstring> read;
};

TEST(InstalledBeta, IsOnlyTheExactMarkOfAWholeRegistrationAndWhatCannotBeReadIsNoBeta) {
  // A null "missing" leaves the table whole. Otherwise that value is erased, and reading it gives
  // missing_result.
  const struct {
    KivBasResult open_result;
    const wchar_t* missing;
    KivBasResult missing_result;
    const wchar_t* value;
    bool beta;
  } cases[] = {
      {BAS_OK, nullptr, BAS_OK, L"1", true},
      {BAS_OK, nullptr, BAS_OK, L"1 ", false},
      {BAS_OK, nullptr, BAS_OK, L"0", false},
      {BAS_OK, nullptr, BAS_OK, L"", false},
      {BAS_E_KEY_NOT_FOUND, nullptr, BAS_OK, L"1", false},
      {BAS_E_ACCESS_DENIED, nullptr, BAS_OK, L"1", false},
      {BAS_OK, L"beta", BAS_E_FILE_NOT_FOUND, L"1", false},
      {BAS_OK, L"beta", BAS_E_WRONG_TYPE, L"1", false},
      // What an install that ended before it registered the setup whole leaves.
      {BAS_OK, L"Version", BAS_E_FILE_NOT_FOUND, L"1", false},
      {BAS_OK, L"Setup_exe_path", BAS_E_FILE_NOT_FOUND, L"1", false},
  };
  for (const auto& [open_result, missing, missing_result, value, beta] : cases) {
    SCOPED_TRACE(testing::PrintToString(value) + " without " + testing::PrintToString(missing ? missing : L""));
    ScriptedRegistry registry;
    registry.open_result = open_result;
    // Set before the erase below: the other way round, the cases that miss "beta" would put it
    // back.
    registry.values[L"beta"] = value;
    if (missing) registry.values.erase(missing);
    registry.missing_result = missing_result;
    TraceRecorder traces;
    // Starts as the opposite of what is expected, so a reader that leaves it untouched fails the
    // case.
    bool answer = !beta;
    // The call succeeds in all cases, even where the key is denied or a value has the wrong type:
    // those are answered with "no beta" and, as checked below, without an error trace.
    EXPECT_OK(SetupReadInstalledBeta(registry, traces.logger(), answer));
    EXPECT_EQ(answer, beta);
    EXPECT_EQ(registry.view, KivBasRegOptions::kView64);
    EXPECT_EQ(registry.opened, L"SOFTWARE\\KIV\\Setup");
    // Values are read exactly when the key could be opened.
    EXPECT_EQ(registry.read.empty(), Failed(open_result));
    EXPECT_TRUE(traces.At(KivLogLevel::kError).empty());
  }
}

TEST(InstalledBeta, AViewThatCannotBeChosenIsAFailureAndNothingIsRead) {
  ScriptedRegistry registry;
  registry.view_result = KIV_E_REG_VIEW_NEEDS_64BIT;
  TraceRecorder traces;
  // Starts true to show that a failure still resets the answer to false.
  bool beta = true;
  EXPECT_EQ(SetupReadInstalledBeta(registry, traces.logger(), beta), KIV_E_REG_VIEW_NEEDS_64BIT);
  EXPECT_FALSE(beta);
  // The view is chosen before the key is opened, so after this failure no path has been asked for.
  EXPECT_EQ(registry.opened, L"");
  EXPECT_TRUE(traces.Has(KivLogLevel::kError, L"0xe001003a"));
}

// The key's values count as the installed setup's only once the install has written the last of them.
TEST(InstalledSetup, IsReadFromTheMachinesRecordOnceItsRegistrationIsWhole) {
  // Nothing is registered yet, so the answer has to be turned to false. This relies on the key
  // being absent when the test starts.
  bool beta = true;
  EXPECT_OK(SetupReadInstalledBeta({}, beta));
  EXPECT_FALSE(beta);

  KivBasRegKey key(HKEY_LOCAL_MACHINE);
  ASSERT_OK(key.SetOptions(KivBasRegViewIfAny(KivBasRegOptions::kView64)));
  ASSERT_OK(key.Create(kSetupKeyPath));
  ASSERT_OK(key.WriteString(kSetupValueBeta, kSetupBetaMark));
  ASSERT_OK(key.WriteString(kSetupValueExePath, L"C:\\Kiv\\Setup\\kivsetupx.exe"));
  KivBasString text;
  EXPECT_OK(SetupReadInstalledBeta({}, beta));
  EXPECT_FALSE(beta);
  // The mark and the path are there but the version is not: the installed value counts as not
  // found, while SetupReadSetupKeyValue, which does not ask for a whole registration, reads it.
  EXPECT_EQ(SetupReadInstalledValue(kSetupValueBeta, text), BAS_E_FILE_NOT_FOUND);
  EXPECT_OK(SetupReadSetupKeyValue(kSetupValueBeta, text));

  ASSERT_OK(key.WriteString(kSetupValueVersion, L"281474976710657"));
  EXPECT_OK(SetupReadInstalledBeta({}, beta));
  EXPECT_TRUE(beta);
  text.Clear();
  EXPECT_OK(SetupReadInstalledValue(kSetupValueBeta, text));
  EXPECT_EQ(text, kSetupBetaMark);
  // Without the path the registration is no longer whole, so even the version, which is still in
  // the key, is not given.
  ASSERT_OK(key.DeleteValue(kSetupValueExePath));
  EXPECT_EQ(SetupReadInstalledValue(kSetupValueVersion, text), BAS_E_FILE_NOT_FOUND);
  key.Close();
  // Leaves no registration behind, as the first check of this test expects none.
  EXPECT_OK(key.DeleteSubkeyTree(kSetupKeyPath));
}

}  // namespace
