#include "worker/cleanup/restart.h"

#include <deque>
#include <string>

#include "tests/support/results.h"
#include "worker/cleanup/cleanup.h"
#include "worker/cleanup/shutdown_calls.h"

namespace {

using std::to_string;

enum class Session { kActive, kNone, kUnknown };
enum class Lacking { kNothing, kPrivilege, kFunctions };

struct Case {
  KivBasOsInfo os;
  int32_t timeout_ms;
  uint32_t flags;
  Session session;
  std::deque<DWORD> errors;
  KivBasResult result;
  std::string calls;
  Lacking lacking = Lacking::kNothing;
};

// Writes down the calls, with the time for which the privilege is on in brackets.
class RecordedCalls final : public KivBasShutdownCalls {
 public:
  explicit RecordedCalls(const Case& script) : script_(script) {}

  std::string calls;

 private:
  KivBasResult EnablePrivilege(bool enable) override {
    if (script_.lacking == Lacking::kPrivilege) return BAS_E_ACCESS_DENIED;
    calls += enable ? "[" : "]";
    return BAS_OK;
  }
  KivBasResult HasActiveSession(bool& active) override {
    active = script_.session == Session::kActive;
    return script_.session == Session::kUnknown ? BAS_E_FAIL : BAS_OK;
  }
  KivBasResult Load(KivBasShutdownFunction) override {
    return script_.lacking == Lacking::kFunctions ? BAS_E_NOT_FOUND : BAS_OK;
  }
  DWORD CallExitWindows(UINT flags) override { return Answer("exit " + to_string(flags)); }
  DWORD CallInitiateSystemShutdown(uint32_t seconds, bool force, bool reboot) override {
    return Answer((reboot ? "reboot " : "off ") + to_string(seconds) + (force ? " force" : ""));
  }
  DWORD CallInitiateShutdown(uint32_t seconds, DWORD flags) override {
    return Answer("initiate " + to_string(seconds) + " " + to_string(flags));
  }
  KivBasResult NtShutdown(bool reboot) override {
    calls += reboot ? "R" : "O";
    return BAS_E_FAIL;
  }
  void Pause(uint32_t milliseconds) override { calls += milliseconds == 300 ? "." : "?"; }

  DWORD Answer(const std::string& call) {
    calls += call + ";";
    if (script_.errors.empty()) return ERROR_SUCCESS;
    const DWORD error = script_.errors.front();
    script_.errors.pop_front();
    return error;
  }

  Case script_;
};

KivBasOsInfo Windows(uint32_t major, uint32_t minor, uint32_t service_pack = 0,
                     KivBasProductType type = KivBasProductType::kWorkstation) {
  return {.platform = KivBasPlatform::kWindowsNt,
          .major = major,
          .minor = minor,
          .product_type = type,
          .service_pack_major = service_pack};
}

TEST(Restart, ChoosesItsCallsByVersionFlagsAndAnswers) {
  using enum Session;
  const KivBasOsInfo seven = Windows(6, 1);
  const KivBasOsInfo eight = Windows(6, 2);
  const KivBasResult refused{0xE0010066};
  const Case cases[] = {
      {seven, 0, 2, kActive, {}, BAS_OK, "[reboot 0;]"},
      {seven, 1, 3, kActive, {}, BAS_OK, "[reboot 1 force;]"},
      {seven, 1000, 0, kUnknown, {}, BAS_OK, "[off 1;]"},
      {seven, 1001, 10, kActive, {}, BAS_OK, "[reboot 2;]"},
      {seven, INT32_MAX, 2, kActive, {}, BAS_OK, "[reboot 2147484;]"},
      {seven, -1, 2, kActive, {}, BAS_E_INVALIDARG, ""},
      {seven, 0, 3, kNone, {}, refused, "[]"},
      {seven, 0, 6, kNone, {}, BAS_OK, "[reboot 0 force;]"},
      {seven, 0, 2, kActive, {5}, BAS_OK, "[reboot 0;reboot 0;]"},
      {seven, 0, 2, kActive, {21, 5}, BAS_E_ACCESS_DENIED, "[reboot 0;reboot 0;]"},
      {seven, 0, 2, kActive, {1365}, refused, "[reboot 0;]"},
      {seven, 0, 6, kActive, {1271}, BAS_OK, "[reboot 0;reboot 0 force;]"},
      {seven, 0, 6, kActive, {1271, 1365}, KivBasErrorFromWin32(1365), "[reboot 0;reboot 0 force;]"},
      {seven, 0, 6, kNone, {21}, BAS_OK, "[reboot 0 force;R.R.R.R.R.R.R.R.R.R.reboot 0 force;]"},
      {seven, 0, 2, kActive, {}, BAS_E_ACCESS_DENIED, "", Lacking::kPrivilege},
      {seven, 0, 2, kActive, {}, BAS_E_NOT_FOUND, "[]", Lacking::kFunctions},
      {eight, 0, 2, kActive, {}, BAS_OK, "[reboot 0;]"},
      {eight, 0, 11, kActive, {}, BAS_OK, "[initiate 0 5;]"},
      {eight, 0, 8, kActive, {}, BAS_OK, "[initiate 0 520;]"},
      {Windows(5, 1, 3), 0, 2, kActive, {}, BAS_OK, "[reboot 0;]"},
      {Windows(5, 1), 0, 2, kNone, {}, BAS_OK, "[exit 18;]"},
      {Windows(5, 0, 4), 0, 4, kActive, {5}, BAS_E_ACCESS_DENIED, "[exit 12;]"},
      {Windows(5, 0, 4, KivBasProductType::kServer), 0, 2, kActive, {}, BAS_OK, "[reboot 0;]"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(&each - cases);
    RecordedCalls system(each);
    EXPECT_EQ(KivBasRestartSystem(each.timeout_ms, KivBasRestartFlags{each.flags}, each.os, system), each.result);
    EXPECT_EQ(system.calls, each.calls);
  }
}

TEST(Restart, FindsWhatItNeedsOnThisSystem) {
  using enum KivBasShutdownFunction;
  KivBasSystemShutdownCalls system;
  for (const auto function : {kExitWindows, kInitiateSystemShutdown, kInitiateShutdown})
    EXPECT_OK(system.Load(function));
  bool answer = false;
  EXPECT_OK(system.HasActiveSession(answer));

  ASSERT_OK(system.EnablePrivilege(true));
  for (const bool expected : {true, false}) {
    ASSERT_OK(KivBasEnableShutdownPrivilege(false, answer));
    EXPECT_EQ(answer, expected);
  }
}

class CleanupWithoutRestart final : public KivSetupWorkerCleanup {
 public:
  std::string restart;

 private:
  KivBasResult Restart(bool close_applications, int32_t timeout_ms) override {
    restart += to_string(timeout_ms) + (close_applications ? " closing" : "");
    return BAS_E_FAIL;
  }
};

TEST(Cleanup, RestartsOnlyWithBothOptionsAndAWholeNumber) {
  const std::tuple<const wchar_t*, KivBasResult, const char*> cases[] = {
      {L"/pid=x /restart /timeout=1500", BAS_OK, "1500"},
      {L"/pid=x /restart /timeout=0 /closeapps", BAS_OK, "0 closing"},
      {L"/pid=x /restart /closeapps", BAS_OK, ""},
      {L"/pid=x /timeout=1500", BAS_OK, ""},
      {L"/pid=x /restart /timeout", BAS_OK, ""},
      {L"/pid=x /restart /timeout=15s", BAS_OK, ""},
      {L"/pid=x /restart /timeout=99999999999", BAS_OK, ""},
      {L"/restart /timeout=1500", BAS_E_INVALIDARG, ""},
  };
  for (const auto& [command_line, result, restart] : cases) {
    KivBasOptionList options;
    ASSERT_OK(options.Parse(command_line));
    CleanupWithoutRestart cleanup;
    EXPECT_EQ(cleanup.Run(options), result) << command_line;
    EXPECT_EQ(cleanup.restart, restart) << command_line;
  }
}

}  // namespace
