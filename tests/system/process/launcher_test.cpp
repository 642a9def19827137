#include "system/process/launcher.h"

#include "base/native/os_info.h"
#include "base/sync/event.h"
#include "system/process/elevation.h"
#include "system/process/module_lookup.h"
#include "system/security/security_descriptor.h"
#include "system/security/token.h"
#include "tests/support/environment_variable.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/scratch_key.h"

namespace {

using namespace std::literals;

constexpr uint32_t kPatience = 120'000;
constexpr uint32_t kProbeExitCode = 0x12345678;

std::wstring ProbePath() {
  KivBasString folder;
  EXPECT_OK(KivBasGetCallerModuleDirectory(folder));
  return ToStd(folder) + L"\\launched_probe.exe";
}

class Launcher : public testing::Test {
 protected:
  // Waits for the child's end.
  std::wstring Report() {
    uint32_t code = 0;
    EXPECT_OK(process_.Wait(kPatience));
    EXPECT_OK(process_.GetExitCode(code));
    EXPECT_EQ(code, kProbeExitCode);
    const std::string bytes = folder_.Read(L"report");
    return {reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t)};
  }

  const std::wstring probe_ = ProbePath();
  const ScratchFolder folder_;
  const EnvironmentVariable report_{L"KIV_TEST_REPORT", (folder_ / L"report").c_str()};
  KivBasProcess process_;
};

TEST_F(Launcher, TheChildGetsItsCommandLineEnvironmentAndFolder) {
  const std::wstring directory = folder_.MakeFolder(L"with blank \x017E");
  KivBasSecurityDescriptor security;
  ASSERT_OK(security.AddWellKnownAce(KivBasSidType::kProcessUser, PROCESS_ALL_ACCESS, 0));
  ASSERT_OK(KivBasProcessLauncher::Start(
      {.application = probe_, .command_line = L" /a=\"b c\"", .directory = directory, .process_security = &security},
      process_));
  EXPECT_EQ(Report(), L'"' + probe_ + L"\" /a=\"b c\"|" + directory);

  const uint32_t id = process_.process_id();
  EXPECT_EQ(KivBasProcessLauncher::Start({.application = folder_ / L"missing.exe"}, process_), BAS_E_FILE_NOT_FOUND);
  EXPECT_EQ(process_.process_id(), id);
  ASSERT_OK(KivBasStartWithElevationFallback(probe_, L"whole line", KivBasElevate::kIfNeeded, directory, process_));
  EXPECT_EQ(Report(), L"whole line|" + directory);
}

TEST_F(Launcher, TheChildSetsItsStartupEventUnderEveryToken) {
  const EnvironmentVariable stale(L"kiv_sys_startup_event", L"0xdead");
  const EnvironmentVariable release_name(L"KIV_TEST_RELEASE", L"KivLauncherTest");
  const KivBasHandle release(CreateEventW(nullptr, FALSE, FALSE, L"KivLauncherTest"));
  KivBasEvent started;
  process_.set_startup_event(&started);
  for (uint32_t options : {0u, KIV_START_RESTRICTED_TOKEN, KIV_START_LOW_INTEGRITY}) {
    SCOPED_TRACE(options);
    ASSERT_OK(
        KivBasProcessLauncher::Start({.application = probe_, .command_line = L"x", .options = options}, process_));
    ASSERT_OK(started.Wait(kPatience));

    KivBasProcess opened;
    bool running = false;
    uint32_t code = 0;
    ASSERT_OK(opened.Open(process_.process_id()));
    EXPECT_OK(opened.IsRunning(running));
    EXPECT_OK(opened.GetExitCode(code));
    EXPECT_TRUE(running);
    EXPECT_EQ(code, ToUnsigned(BAS_W_STILL_ACTIVE));

    KivBasToken token;
    ASSERT_OK(token.OpenOfProcess(opened.GetOrInvalid(), TOKEN_QUERY | TOKEN_DUPLICATE));
    KivBasHandle impersonation;
    KivBasSidSpec administrators;
    BOOL is_administrator = FALSE;
    ASSERT_OK(KivBasSidSpec::FromWellKnownType(KivBasSidType::kAdministrators, administrators));
    ASSERT_TRUE(DuplicateToken(token.Get(), SecurityImpersonation, impersonation.Receive()));
    ASSERT_TRUE(CheckTokenMembership(impersonation.Get(), administrators.sid.Native(), &is_administrator));
    EXPECT_EQ(!is_administrator, options == KIV_START_RESTRICTED_TOKEN);

    SetEvent(release.Get());
    EXPECT_TRUE(Report().starts_with(L"x|"));
    EXPECT_OK(opened.IsRunning(running));
    EXPECT_FALSE(running);
  }
}

TEST_F(Launcher, AnElevatedStartNeedsUserAccountControl) {
  const ScratchKey policies(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System");
  policies.Set(L"", L"EnableLUA", REG_DWORD, "\0\0\0\0"sv);
  EXPECT_EQ(KivBasStartElevated(probe_, L"/up", folder_.path(), process_), KIV_E_ELEVATION_UNAVAILABLE);

  policies.Set(L"", L"EnableLUA", REG_DWORD, "\1\0\0\0"sv);
  ASSERT_OK(KivBasStartElevated(probe_, L"/up", folder_.path(), process_));
  EXPECT_EQ(process_.process_id(), GetProcessId(process_.GetOrInvalid()));
  EXPECT_TRUE(Report().ends_with(L" /up|" + folder_.path()));
}

TEST(CommandLine, TheApplicationIsQuotedOnlyBeforeABlank) {
  const struct {
    const wchar_t* application;
    const wchar_t* arguments;
    const wchar_t* line;
  } cases[] = {{L"a b", L" c", L"\"a b\" c"}, {L"\"a b\"", L" c", L"\"a b\" c"},
               {L"a\"", L" c", L"a\" c"},     {L"a", L"c", L"c"},
               {L"a", nullptr, L""},          {nullptr, L" c", L" c"}};
  KivBasString line;
  for (const auto& expected : cases) {
    ASSERT_OK(KivBasAppendQuotedArgument(expected.application, expected.arguments, line));
    EXPECT_EQ(line, expected.line);
  }
}

TEST(ChildEnvironment, EndsWithTheOnlyStartupEvent) {
  KivBasString block;
  ASSERT_OK(block.Assign(L"A=1\0kiv_sys_startup_event=old\0KIV_SYS_STARTUP_EVENTS=2\0\0"s));
  ASSERT_OK(KivBasBuildChildEnvironment(L"0x1c", block));
  EXPECT_EQ(block, L"A=1\0KIV_SYS_STARTUP_EVENTS=2\0KIV_SYS_STARTUP_EVENT=0x1c\0\0"s);
}

// One machine, and what its system answers. An elevated start is always declined.
struct Situation final : KivBasElevationSteps {
  enum Setting { kNo, kYes, kUnreadable };

  Situation(Setting uac, Setting administrator, KivBasResult plain)
      : uac(uac), administrator(administrator), plain(plain) {}

  static KivBasResult Read(Setting setting, bool& value) {
    if (setting == kUnreadable) return BAS_E_ACCESS_DENIED;
    value = setting == kYes;
    return BAS_OK;
  }
  KivBasResult ReadEnableLua(bool& enabled) override { return Read(uac, enabled); }
  KivBasResult IsAdministrator(bool& is_administrator) override { return Read(administrator, is_administrator); }
  KivBasResult StartPlain() override { return starts += "plain ", plain; }
  KivBasResult StartElevated() override { return starts += "elevated ", KIV_E_CANCELLED; }

  Setting uac;
  Setting administrator;
  KivBasResult plain;
  std::string starts;
};

TEST(ElevationFallback, DecidesByVersionSettingAndAnswer) {
  using enum Situation::Setting;
  using enum KivBasElevate;
  const KivBasResult needs_elevation = KivBasErrorFromWin32(740);
  struct {
    uint32_t major;
    KivBasElevate elevate;
    Situation situation;
    const char* starts;
    KivBasResult result;
  } cases[] = {
      {6, kIfNeeded, {kYes, kNo, BAS_OK}, "plain ", BAS_OK},
      {6, kIfNeeded, {kYes, kNo, BAS_E_ACCESS_DENIED}, "plain ", BAS_E_ACCESS_DENIED},
      {6, kOnlyWhenAsked, {kYes, kNo, needs_elevation}, "plain elevated ", KIV_E_CANCELLED},
      {6, kIfNeeded, {kUnreadable, kUnreadable, needs_elevation}, "plain elevated ", KIV_E_CANCELLED},
      {6, kIfNeeded, {kNo, kNo, needs_elevation}, "plain ", needs_elevation},
      {5, kIfNeeded, {kNo, kNo, BAS_OK}, "elevated ", KIV_E_CANCELLED},
      {5, kIfNeeded, {kNo, kYes, BAS_OK}, "plain ", BAS_OK},
      {5, kOnlyWhenAsked, {kNo, kNo, BAS_OK}, "plain ", BAS_OK},
      {5, kOnlyWhenAsked, {kNo, kUnreadable, BAS_OK}, "", BAS_E_ACCESS_DENIED},
  };
  for (auto& row : cases) {
    SCOPED_TRACE(&row - cases);
    const KivBasOsInfo os{.platform = KivBasPlatform::kWindowsNt,
                          .major = row.major,
                          .minor = 1,
                          .native_architecture = KivBasArchitecture::kX86};
    EXPECT_EQ(KivBasRunElevationFallback(os, row.elevate, row.situation), row.result);
    EXPECT_EQ(row.situation.starts, row.starts);
  }
}

}  // namespace
