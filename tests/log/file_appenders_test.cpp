/*
 * Configures file appenders through a repository, logs short texts and compares the files byte for
 * byte. Use applies a section for the appender a and adds it to the root logger; calling it again
 * changes the same appender while its files are in place. Sizes count bytes: the mark takes 3 and
 * a line of one digit 3 more, and a roll comes after the record that takes the file past Size.
 */
#include <vector>

#include "base/native/windows.h"
#include "log/config/section.h"
#include "log/files/lock_file.h"
#include "log/files/rolling_file_appender.h"
#include "log/files/text_file.h"
#include "settings.h"
#include "tests/log/fixture.h"

namespace {

class LogFile : public RepositoryTest {
 protected:
  KivBasResult Use(const std::wstring& type, const std::wstring& keys) {
    return Apply(Appender(L"a", type, keys) + L"[root]\nAddAppenders = a");
  }
};

TEST_F(LogFile, KeepsWhatAnExistingFileHoldsAndItsEncoding) {
  using namespace std::string_literals;
  // An empty file gets a mark and UTF-8, one without a mark goes on in UTF-8, and one that starts
  // with FF FE goes on in UTF-16. The suffix s keeps the zero bytes of the last text, which would
  // otherwise end at the first of them.
  const std::pair<std::string, std::string> cases[] = {
      {"", kBom + "\xC3\xA9\r\n"}, {"no mark", "no mark\xC3\xA9\r\n"}, {"\xFF\xFE", "\xFF\xFE\xE9\0\r\0\n\0"s}};
  for (const auto& [before, after] : cases) {
    const std::wstring name = std::to_wstring(before.size());
    ASSERT_OK(Use(L"File", L"ImmediateWrite = yes\nFileName = " + folder_.Write(name, before)));
    ASSERT_OK(Log(L"\u00e9"));
    EXPECT_EQ(folder_.Read(name), after);
  }
}

TEST_F(LogFile, TruncatingStartsAgainAtTheFrontInUtf8) {
  using namespace std::string_literals;
  for (const std::string& before : {""s, "\xFF\xFE"s}) {
    const std::wstring path = folder_.Write(L"t.log", before);
    KivLogTextFile file;
    ASSERT_OK(file.Open(path, KivLogTextFile::Sharing::kReadWrite));
    ASSERT_OK(file.WriteBom());
    ASSERT_OK(file.WriteLine(L"old"));
    // Drops the mark together with the text, so the next line starts at byte 0, and in UTF-8 even
    // where the file began as UTF-16.
    ASSERT_OK(file.Truncate());
    ASSERT_OK(file.WriteLine(L"\u00e9"));
    ASSERT_OK(file.Close());
    EXPECT_EQ(folder_.Read(L"t.log"), "\xC3\xA9\r\n") << before.size();
  }
}

TEST_F(LogFile, RollsPastItsSizeAndKeepsItsCount) {
  ASSERT_OK(Use(L"RollingFile", L"FileName = a.log\nSize = 6\nFilesCount = 2"));
  ASSERT_OK(Log(L"1"));
  EXPECT_FALSE(folder_.Has(L"a.log.1")) << "it is exactly at its limit";
  // 1 and 2 make 9 bytes and roll, as do 3 and 4 and then 5 and 6. The third roll pushes the file
  // with 1 and 2 past the count of 2, so it is gone.
  for (const wchar_t* text : {L"2", L"3", L"4", L"5", L"6", L"7"}) ASSERT_OK(Log(text));
  EXPECT_EQ(folder_.Read(L"a.log"), kBom + "7\r\n");
  EXPECT_EQ(folder_.Read(L"a.log.1"), kBom + "5\r\n6\r\n");
  EXPECT_EQ(folder_.Read(L"a.log.2"), kBom + "3\r\n4\r\n");
  EXPECT_FALSE(folder_.Has(L"a.log.3"));

  // A count that is no number fails before a file is touched. A count of 0 keeps nothing, not even
  // a.log after the next record.
  EXPECT_EQ(Use(L"RollingFile", L"FileName = a.log\nFilesCount = few"), BAS_E_INVALIDARG);
  EXPECT_TRUE(folder_.Has(L"a.log.2"));
  ASSERT_OK(Use(L"RollingFile", L"FileName = a.log\nFilesCount = 0"));
  ASSERT_OK(Log(L"8"));
  for (const wchar_t* name : {L"a.log", L"a.log.1", L"a.log.2"}) EXPECT_FALSE(folder_.Has(name));
}

// With the highest count a roll once went through four billion names, and the setup hung.
TEST_F(LogFile, ARollTouchesOnlyTheNumberedFilesThatExist) {
  folder_.Write(L"a.log.2", "second");
  folder_.Write(L"a.log.02", "not numbered");
  folder_.Write(L"a.log.x", "not numbered");
  const std::wstring most = std::to_wstring(kSettingLogRolledFilesLimit);
  folder_.Write(L"a.log." + most, "oldest");
  ASSERT_OK(Use(L"RollingFile", L"FileName = a.log\nSize = 1\nFilesCount = " + most));
  // Each of these records rolls, and the numbered files move up by one: "second" goes from 2 to 3,
  // 4 and 5. The gap below it moves along, which is why number 4 is missing at the end.
  for (const wchar_t* text : {L"1", L"2", L"3"}) ASSERT_OK(Log(text));
  EXPECT_FALSE(folder_.Has(L"a.log"));
  EXPECT_EQ(folder_.Read(L"a.log.1"), kBom + "3\r\n");
  EXPECT_EQ(folder_.Read(L"a.log.2"), kBom + "2\r\n");
  EXPECT_EQ(folder_.Read(L"a.log.3"), kBom + "1\r\n");
  EXPECT_FALSE(folder_.Has(L"a.log.4"));
  EXPECT_EQ(folder_.Read(L"a.log.5"), "second");
  EXPECT_FALSE(folder_.Has(L"a.log." + most)) << "the oldest goes with the first roll";
  for (const wchar_t* name : {L"a.log.02", L"a.log.x"}) EXPECT_EQ(folder_.Read(name), "not numbered");

  // A smaller count deletes the files above it at once, as quickly.
  ASSERT_OK(Use(L"RollingFile", L"FileName = a.log\nSize = 1\nFilesCount = 2"));
  EXPECT_TRUE(folder_.Has(L"a.log.2"));
  for (const wchar_t* name : {L"a.log.3", L"a.log.5"}) EXPECT_FALSE(folder_.Has(name));
  ASSERT_OK(Log(L"4"));
  EXPECT_EQ(folder_.Read(L"a.log.1"), kBom + "4\r\n");
  EXPECT_EQ(folder_.Read(L"a.log.2"), kBom + "3\r\n");
  EXPECT_FALSE(folder_.Has(L"a.log.3"));
  EXPECT_TRUE(folder_.Has(L"a.log.02"));
}

// Each roll renames every file that it keeps, so a count without a bound made each record slower than the last.
TEST_F(LogFile, AFilesCountAboveTheLimitFailsItsSectionAndKeepsTheFiles) {
  ASSERT_OK(Use(L"RollingFile", L"FileName = a.log\nSize = 1\nFilesCount = 3"));
  for (const wchar_t* text : {L"1", L"2"}) ASSERT_OK(Log(text));
  // The first count is one above the limit, the second is the highest 32-bit number.
  for (const std::wstring& count : {std::to_wstring(kSettingLogRolledFilesLimit + 1), std::wstring(L"4294967295")}) {
    EXPECT_EQ(Use(L"RollingFile", L"FileName = a.log\nSize = 1\nFilesCount = " + count), BAS_E_INVALIDARG) << count;
    EXPECT_TRUE(folder_.Has(L"a.log.2"));
  }
  ASSERT_OK(Use(L"RollingFile", L"FileName = a.log\nSize = 1\nFilesCount = 3"));
  for (const wchar_t* text : {L"3", L"4", L"5"}) ASSERT_OK(Log(text));
  EXPECT_EQ(folder_.Read(L"a.log.3"), kBom + "3\r\n");
  EXPECT_FALSE(folder_.Has(L"a.log.4"));
}

TEST_F(LogFile, ANegativeSizeRollsAfterEveryRecord) {
  ASSERT_OK(Use(L"RollingFile", L"FileName = a.log\nSize = -1\nFilesCount = 3"));
  for (const wchar_t* text : {L"1", L"2"}) ASSERT_OK(Log(text));
  EXPECT_FALSE(folder_.Has(L"a.log"));
  EXPECT_EQ(folder_.Read(L"a.log.1"), kBom + "2\r\n");
  EXPECT_EQ(folder_.Read(L"a.log.2"), kBom + "1\r\n");

  // An appender without a repository shows that a negative size is saved as it was written, and
  // not as a large unsigned number.
  KivLogRollingFileAppender appender;
  KivLogConfigSection settings;
  ASSERT_OK(settings.AddScalar(L"Size", L"-1"));
  ASSERT_OK(settings.AddScalar(L"FileName", L"a.log"));
  ASSERT_OK(static_cast<KivLogAppender&>(appender).ConfigureLocked(settings));
  KivLogConfigSection saved;
  ASSERT_OK(appender.SaveConfiguration(saved));
  KivBasStringView size;
  ASSERT_OK(saved.GetValue(L"Size", size));
  EXPECT_EQ(ToStd(size), L"-1");
}

TEST_F(LogFile, DeletesNothingBeforeItHasAName) {
  folder_.Write(L"logs.5");
  folder_.Write(L"logs\\a.log.5");
  // The appender is new here and had no file name before, so a.log.5 stays although it is above
  // the count of 1. Were the bare folder path taken for the file name, logs.5 would look like one
  // of its files.
  ASSERT_OK(repository_->ApplyConfigurationText(Appender(L"a", L"RollingFile", L"FileName = a.log\nFilesCount = 1"),
                                                folder_ / L"logs"));
  EXPECT_TRUE(folder_.Has(L"logs.5"));
  EXPECT_TRUE(folder_.Has(L"logs\\a.log.5"));
}

TEST_F(LogFile, LeavesTheRollToWhoeverHoldsTheLock) {
  ASSERT_OK(Use(L"RollingFile", L"FileName = former.log"));
  ASSERT_OK(Log(L"0"));
  ASSERT_OK(Use(L"RollingFile", L"FileName = a.log\nSize = 1"));
  KivLogLockFile other;
  ASSERT_OK(other.Open(folder_ / L"a.log.lock"));
  // A shared lock held elsewhere is enough to put the roll off. Record 1 is written all the same,
  // and the roll after record 2 takes both.
  ASSERT_OK(LogLockRange(other.handle(), KivLogLockMode::kShared));
  ASSERT_OK(Log(L"1"));
  ASSERT_OK(LogUnlockRange(other.handle()));
  ASSERT_OK(Log(L"2"));
  EXPECT_EQ(folder_.Read(L"a.log.1"), kBom + "1\r\n2\r\n");
}

TEST_F(LogFile, EachFileHasItsHeaderAndFooter) {
  ASSERT_OK(Apply(L"[framed]\nType = Layout\nLayoutType = Custom\nFormat = %msg\nHeader = head\nFooter = foot"));
  // The helper adds "Layout = bare" after these keys, but the reader keeps the first of two equal
  // keys, so framed wins. Mark, header and 1 make 12 bytes, and 2 brings the file to 15, past the
  // 13.
  ASSERT_OK(Use(L"RollingFile", L"FileName = a.log\nSize = 13\nLayout = framed"));
  for (const wchar_t* text : {L"1", L"2", L"3"}) ASSERT_OK(Log(text));
  // The repository ends before the files are read, so that a.log is closed with its footer.
  repository_.reset();
  EXPECT_EQ(folder_.Read(L"a.log.1"), kBom + "head\r\n1\r\n2\r\nfoot\r\n");
  EXPECT_EQ(folder_.Read(L"a.log"), kBom + "head\r\n3\r\nfoot\r\n");
}

}  // namespace
