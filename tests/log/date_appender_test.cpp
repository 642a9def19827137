/*
 * Runs one or two date-rolling appenders on a single log file, with the time under the tests'
 * control. The fixture serves both as clock and as handler: they ask it for the time and for the
 * age of a file, and report rolled files to it. Log writes the current day as the whole record and
 * GetCreationTime reads that number back from the file, so what was logged decides when a roll is
 * due.
 */
#include <fstream>
#include <functional>
#include <vector>

#include "log/core/output/custom_layout.h"
#include "log/files/rolling_date_file_appender.h"
#include "tests/log/fixture.h"

namespace {

// A day in the 100-nanosecond ticks of a Windows FILETIME: 86,400 seconds of 10,000,000 ticks
// each.
constexpr uint64_t kDay = 864'000'000'000;
constexpr uint64_t kJune1 = 132669792000000000;  // 2021-06-01 00:00

// Every line of these tests is a day of June, and a file counts as created at noon on the day of its first line.
class LogDateFile : public testing::Test, public KivLogFileClock, public KivLogRecordHandler {
 protected:
  void SetUp() override {
    LogStart();
    KivLogConfigReader reader;
    ASSERT_OK(reader.ParseText(L"[l]\nLayoutType = Custom\nFormat = %msg"));
    ASSERT_OK(layout_.Configure(*reader.Find(L"l")));
  }

  void Configure(KivLogRollingDateFileAppender& appender, const std::wstring& keys) {
    KivLogConfigReader reader;
    ASSERT_OK(reader.ParseText(L"[a]\nAppenderType = RollingDateFile\nFileName = a.log\n" + keys));
    ASSERT_OK(appender.Init(L"a", *this));
    ASSERT_OK(appender.SetLogFolder(folder_.path()));
    ASSERT_OK(appender.ConfigureLocked(*reader.Find(L"a")));
    appender.SetLayout(layout_);
  }

  void Log(KivLogAppender& appender) {
    KivLogRecord record;
    ASSERT_OK(record.message.Assign(std::to_wstring((now_ - kJune1) / kDay + 1)));
    ASSERT_OK(appender.AppendRecord(record));
  }

  static uint64_t Midnight(int day) { return kJune1 + (day - 1) * kDay; }
  // Does not pad the day with a zero, so it fits only days from 10 on.
  static std::wstring Dated(int day) { return L"a.2021-06-" + std::to_wstring(day) + L".log"; }

  uint64_t Now() const override { return now_; }

  KivBasResult GetCreationTime(KivBasStringView path, uint64_t& time) const override {
    const std::wstring name = ToStd(path.Mid(folder_.path().size() + 1));
    if (!folder_.Has(name)) return BAS_E_FILE_NOT_FOUND;
    const std::string lines = folder_.Read(name).substr(kBom.size());
    // A file with nothing after its mark counts as created now, so it is not due for a roll.
    time = lines.empty() ? now_ : Midnight(std::stoi(lines)) + kDay / 2;
    // The hook is emptied before it is called, because it logs through the other appender and so
    // can come back here. The time is already set by then, so the caller gets the answer from
    // before the hook.
    if (after_next_look_) std::exchange(after_next_look_, nullptr)();
    return BAS_OK;
  }

  KivBasResult HandleRecord(KivLogger&, KivLogRecord&) override { return BAS_E_FAIL; }
  KivBasResult WatchFolder(KivBasStringView) override { return BAS_E_FAIL; }
  KivBasResult RegisterLogFile(KivBasStringView path) override {
    rolled_.push_back(ToStd(path));
    return BAS_OK;
  }

  ScratchFolder folder_;
  KivLogCustomLayout layout_;
  uint64_t now_ = Midnight(16) - 1;
  std::vector<std::wstring> rolled_;
  mutable std::function<void()> after_next_look_;
  KivLogRollingDateFileAppender first_{*this};
  KivLogRollingDateFileAppender second_{*this};
};

TEST_F(LogDateFile, TwoAppendersRollOnceAtMidnight) {
  for (auto* appender : {&first_, &second_}) Configure(*appender, L"FilesCount = 5");
  // The first step is the last tick of day 15 and the second is midnight. There first_ rolls the
  // file, and second_ must find the new one and add to it.
  for (int step = 0; step < 2; ++step, ++now_) {
    Log(first_);
    Log(second_);
  }
  EXPECT_EQ(rolled_, std::vector{folder_ / Dated(15)});
  EXPECT_EQ(folder_.Read(Dated(15)), kBom + "15\r\n15\r\n");
  EXPECT_EQ(folder_.Read(L"a.log"), kBom + "16\r\n16\r\n");
}

TEST_F(LogDateFile, LooksAgainOnceItHasTheLock) {
  for (auto* appender : {&first_, &second_}) Configure(*appender, L"");
  folder_.Write(L"a.log", kBom + "14\r\n");
  // second_ rolls the file and writes its 15 after first_ has seen a file of day 14, but before it
  // acts on that. Without a second look first_ would roll again and a.log would hold one 15
  // instead of two.
  after_next_look_ = [&] { Log(second_); };
  Log(first_);
  EXPECT_EQ(rolled_.size(), 1u);
  EXPECT_EQ(folder_.Read(L"a.log"), kBom + "15\r\n15\r\n");
  EXPECT_FALSE(folder_.Has(Dated(14))) << "without a count nothing is kept";
}

TEST_F(LogDateFile, ChecksAgainAfterFindingTheLockTaken) {
  Configure(first_, L"DaysCount = 7");
  folder_.Write(L"a.log", kBom + "14\r\n");
  KivLogLockFile other;
  ASSERT_OK(other.Open(folder_ / L"a.log.lock"));
  ASSERT_OK(LogLockRange(other.handle(), KivLogLockMode::kExclusive));
  // The roll is due but the lock is taken, so this 15 goes into the old file. The next record
  // finds the lock free and rolls both lines away.
  Log(first_);
  ASSERT_OK(other.Close());
  Log(first_);
  EXPECT_EQ(folder_.Read(Dated(14)), kBom + "14\r\n15\r\n");
  EXPECT_EQ(folder_.Read(L"a.log"), kBom + "15\r\n");
}

TEST_F(LogDateFile, NeverReplacesADatedFile) {
  Configure(first_, L"FilesCount = 5");
  folder_.Write(Dated(14), kBom + "14 first");
  folder_.Write(L"a.log", kBom + "14\r\n");
  Log(first_);
  EXPECT_EQ(folder_.Read(Dated(14)), kBom + "14 first");
  EXPECT_EQ(folder_.Read(L"a.log"), kBom + "14\r\n15\r\n");
}

TEST_F(LogDateFile, DeletesOldFilesByAgeOrCount) {
  now_ = Midnight(15) + kDay / 2;
  // On day 15 a DaysCount of 4 keeps days 12 to 14, and a FilesCount of 2 keeps 13 and 14. The
  // highest 32-bit number must keep them all, not wrap round to a recent date.
  const std::pair<std::wstring, int> cases[] = {
      {L"DaysCount = 4294967295", 10}, {L"DaysCount = 4", 12}, {L"FilesCount = 2", 13}};
  for (const auto& [keys, oldest_kept] : cases) {
    Configure(first_, keys);
    for (int day = 10; day < 14; ++day) folder_.Write(Dated(day), kBom + std::to_string(day));
    folder_.Write(L"a.log", kBom + "14");
    Log(first_);
    for (int day = 10; day <= 14; ++day) EXPECT_EQ(folder_.Has(Dated(day)), day >= oldest_kept) << day;
  }

  // The last case's FilesCount is saved without a DaysCount, so a new configuration replaces the
  // limits of the one before.
  KivLogConfiguration saved;
  KivLogConfigSection* section = nullptr;
  ASSERT_OK(saved.AddSection(L"a", section));
  ASSERT_OK(first_.SaveConfiguration(*section));
  EXPECT_EQ(Describe(saved), L"[a] AppenderType=<RollingDateFile> BreakSeverity=<ALL> FileName=<\"" +
                                 folder_ / L"a.log" + L"\"> FilesCount=<2> ImmediateWrite=<false> Type=<Appender>");
}

}  // namespace
