#include "engine/start_state.h"

#include "engine/variables.h"
#include "system/startup/framework.h"
#include "tests/support/environment_variable.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/scratch_key.h"

namespace {

class StartState : public testing::Test {
 protected:
  void SetUp() override { ASSERT_OK(KivBasStartFramework()); }

  std::wstring Text(KivBasStringView name) {
    KivBasString text;
    EXPECT_OK(variables.GetString(name, text));
    return ToStd(text);
  }

  const std::wstring base = L"KivSetup_2cd25579-8334-42dd-901a-6c98f5133bca";
  const ScratchFolder temp;
  const EnvironmentVariable tmp{L"TMP", temp.path().c_str()};
  KivSetupVariables variables;
};

// Only an installed setup's base is, and a setup is installed once its registration is whole.
TEST_F(StartState, TheInstallBaseIsLockedOnlyByAWholeRegistrationInTheNativeRegistryView) {
  const ScratchKey redirected(HKEY_LOCAL_MACHINE, L"SOFTWARE\\KIV", KEY_WOW64_32KEY);
  redirected.SetText(L"Setup", L"install_base_path", L"C:\\Wrong");
  redirected.SetText(L"Setup", L"Setup_exe_path", L"C:\\Wrong\\Setup\\kivsetupx.exe");
  redirected.SetText(L"Setup", L"Version", L"281474976710657");
  ASSERT_OK(SetupApiSetInitialVariables(variables, {}));
  EXPECT_EQ(Text(svInstallBaseDir), L"C:\\Program Files (x86)\\KIV");
  EXPECT_EQ(Text(svInstBaseDirLock), L"0");

  // What an install leaves that ended before it wrote the Version.
  const ScratchKey native(HKEY_LOCAL_MACHINE, L"SOFTWARE\\KIV", KEY_WOW64_64KEY);
  native.SetText(L"Setup", L"install_base_path", L"D:\\Suite\\");
  native.SetText(L"Setup", L"Setup_exe_path", L"D:\\Suite\\Setup\\kivsetupx.exe");
  ASSERT_OK(SetupApiSetInitialVariables(variables, {}));
  EXPECT_EQ(Text(svInstallBaseDir), L"C:\\Program Files (x86)\\KIV");
  EXPECT_EQ(Text(svInstBaseDirLock), L"0");

  native.SetText(L"Setup", L"Version", L"281474976710657");
  ASSERT_OK(SetupApiSetInitialVariables(variables, {}));
  EXPECT_EQ(Text(svInstallBaseDir), L"D:\\Suite\\");
  EXPECT_EQ(Text(svInstBaseDirLock), L"1");
}

TEST_F(StartState, TheTemporaryFolderGoesUnlessSomebodyNeedsIt) {
  ASSERT_OK(SetupApiSetInitialVariables(variables, {}));
  EXPECT_EQ(Text(svTempDownloadDir), temp / (base + L"\\download"));
  EXPECT_EQ(Text(svTempUnpackDir), temp / (base + L"\\install"));
  temp.Write(base + L"\\install\\deep\\file");
  for (const auto& [name, value] : {std::pair{svbConcurrentSetupRun, 1}, {svSelfUpdate, 1}, {svSystemRestartMode, 2}}) {
    ASSERT_TRUE(Succeeded(variables.SetUInt(name, value)));
    EXPECT_OK(SetupApiCleanupTempBase(variables));
    EXPECT_TRUE(temp.Has(base + L"\\download")) << ToStd(name);
    ASSERT_TRUE(Succeeded(variables.SetUInt(name, 0)));
  }
  EXPECT_OK(SetupApiCleanupTempBase(variables));
  EXPECT_FALSE(temp.Has(base));
}

}  // namespace
