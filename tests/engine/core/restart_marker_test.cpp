#include "engine/restart_marker.h"

#include <string>

#include "tests/support/printers.h"
#include "tests/support/results.h"

namespace {

constexpr uint64_t kSecond = 10'000'000;
constexpr uint64_t kBoot = 133'000'000'000'000'000;   // 2022, in units of 100 ns since 1601
constexpr uint64_t kWritten = kBoot + 600 * kSecond;  // ten minutes after the start

constexpr auto kThis = KivSetupRestartMarker::kOfThisBoot;
constexpr auto kEarlier = KivSetupRestartMarker::kOfEarlierBoot;

std::wstring Marker(uint64_t boot_time, uint64_t written) {
  KivBasString text;
  EXPECT_OK(SetupFormatRestartMarker(boot_time, written, text));
  return ToStd(text);
}

// The boot time that the system tells when the marker is read: it moves with each change of the clock.
TEST(RestartMarker, CountsUntilABootThatStartedAfterItWasWritten) {
  struct Case {
    const char* what;
    std::wstring text;
    uint64_t boot_time;
    KivSetupRestartMarker expected;
  } cases[] = {
      {"the same boot", Marker(kBoot, kWritten), kBoot, kThis},
      {"the boot time off by a tick of the timer", Marker(kBoot, kWritten), kBoot + 156'250, kThis},
      {"the clock set 30 s ahead after the write", Marker(kBoot, kWritten), kBoot + 30 * kSecond, kThis},
      {"the clock set 9 min ahead after the write", Marker(kBoot, kWritten), kBoot + 540 * kSecond, kThis},
      {"the clock set an hour back after the write", Marker(kBoot, kWritten), kBoot - 3600 * kSecond, kThis},
      {"the clock set back past the start", Marker(kBoot, kWritten), 0, kThis},
      {"a restart 20 s after the write", Marker(kBoot, kWritten), kWritten + 20 * kSecond, kEarlier},
      {"a restart a day after the write", Marker(kBoot, kWritten), kWritten + 86'400 * kSecond, kEarlier},
      {"a start within the margin of the write", Marker(kBoot, kWritten), kWritten + kSecond, kThis},
      // Within one boot the clock cannot be told from a restart once it moves ahead by more than the boot had run
      // when the marker was written: the delete at the restart is then what keeps the marker true.
      {"the clock set an hour ahead after the write", Marker(kBoot, kWritten), kBoot + 3600 * kSecond, kEarlier},
      {"no boot known at the write, the same boot", Marker(0, kWritten), kBoot, kThis},
      {"no boot known at the write, the clock set ahead", Marker(0, kWritten), kBoot + 30 * kSecond, kThis},
      {"no boot known at the write, a restart", Marker(0, kWritten), kWritten + 20 * kSecond, kEarlier},
      {"a line break after it", Marker(kBoot, kWritten) + L"\r\n", kBoot, kThis},
      // The older form names the boot time alone.
      {"the older form, the same boot", std::to_wstring(kBoot), kBoot, kThis},
      {"the older form, within a second", std::to_wstring(kBoot), kBoot - kSecond, kThis},
      {"the older form, another boot", std::to_wstring(kBoot), kBoot + 2 * kSecond, kEarlier},
      {"empty", L"", kBoot, kEarlier},
      {"blanks", L" \r\n", kBoot, kEarlier},
      {"no number", L"restart", kBoot, kEarlier},
      {"the boot time and a blank", std::to_wstring(kBoot) + L" ", kBoot, kThis},
      {"two blanks between", std::to_wstring(kBoot) + L"  " + std::to_wstring(kWritten), kBoot, kEarlier},
      {"a comma between", std::to_wstring(kBoot) + L"," + std::to_wstring(kWritten), kBoot, kEarlier},
      {"a third part", Marker(kBoot, kWritten) + L" 1", kBoot, kEarlier},
      {"a written time that is no number", std::to_wstring(kBoot) + L" soon", kBoot, kEarlier},
      {"a written time too large", std::to_wstring(kBoot) + L" 99999999999999999999", kBoot, kEarlier},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.what);
    EXPECT_EQ(SetupJudgeRestartMarker(item.text.c_str(), item.boot_time), item.expected);
  }
}

TEST(RestartMarker, NamesTheBootAndTheWriteInDecimal) {
  EXPECT_EQ(Marker(kBoot, kWritten), L"133000000000000000 133000006000000000");
  EXPECT_EQ(Marker(0, 5), L"0 5");
}

}  // namespace
