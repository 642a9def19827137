/*
 * Checks the way from typed values or a text to a finished log line. Fill builds the message of a
 * record, LogScrambleRecord hides it where asked, and the standard line or a custom layout sets it
 * among the other fields. Sample leaves out the file id, revision and message, so that a test can
 * set them or see what stands in for them.
 */
#include "log/core/record.h"

#include "log/core/output/custom_layout.h"
#include "log/core/standard_line.h"
#include "log/core/value_format.h"
#include "tests/log/fixture.h"

namespace {

constexpr uint64_t kJune15 = 132682194050420000;  // 2021-06-15 08:30:05,042

std::wstring Render(std::initializer_list<KivLogValue> values) {
  KivBasString text;
  EXPECT_OK(LogFormatValues(values, text));
  return ToStd(text);
}

KivLogRecord Sample() {
  return {.logger_name = L"A.B",
          .origin = {.level = KivLogLevel::kWarn, .line = 123, .build = 100, .product_id = 6},
          .time = kJune15,
          .thread_id = 5678,
          .process_id = 1234};
}

std::wstring Host() {
  KivBasStringView host;
  EXPECT_OK(LogGetHostName(host));
  return ToStd(host);
}

TEST(LogValues, AreTaggedByTheirTypes) {
  enum class Mode : uint16_t { kThree = 3 };
  // The tag follows the C++ type, and a negative number shows as two's complement in the width of
  // that type: int8_t -1 is 0xff. An enum goes by its underlying type, here uint16_t and so WORD.
  EXPECT_EQ(Render({int8_t{-1}, uint8_t{7}, int16_t{-2}, Mode::kThree, -1, 42ul}),
            L"'INT8:0xff', 'BYTE:0x07', 'INT16:0xfffe', 'WORD:0x0003', 'INT32:0xffffffff', 'DWORD:0x0000002a'");
  EXPECT_EQ(Render({-2ll, 1ull, KivLogValue::Size(16), KivLogValue::FileSize(1ull << 32)}),
            L"'INT64:0xfffffffffffffffe', 'QWORD:0x0000000000000001', 'SIZE:0x00000010', "
            L"'FILESIZE:0x0000000100000000'");
  // 0x100 is not zero, but its lowest byte is, and it prints as FALSE.
  EXPECT_EQ(Render({true, {KivLogValueTag::kBool, 0x100}, L'A', -1.5, BAS_E_FAIL}),
            L"'BOOL:TRUE', 'BOOL:FALSE', 'CHAR:0x0041', 'DOUBLE:-1.50000000000000000000e+00', 'ERRORCODE:0xe0010020'");
  EXPECT_EQ(Render({{KivLogValueTag::kEnd, 0}, 1}), L"");
}

TEST(LogValues, TextsAreEscapedOntoOneLine) {
  // The view has a length, so the zero inside it is kept and spelled out, while the same literal
  // as a pointer ends there. A quote stays as it is, line breaks become vertical tabs, and a null
  // pointer gives an empty text.
  EXPECT_EQ(Render({KivBasStringView(L"ab\0c", 4), L"ab\0c", L"'\r\n", static_cast<const wchar_t*>(nullptr)}),
            L"'STR:ab\\0c', 'STR:ab', 'STR:''\v\v', 'STR:'");
  EXPECT_EQ(Render({KivLogValue::Time(L"noon"), std::string("\xC3\xA9"), "\xE9"}),
            L"'TIME:noon', 'STR:\u00e9', 'STR:\u00e9'");
}

TEST(LogRecord, BuildsItsMessageFromValuesATextOrAFormat) {
  const auto message = [](uint32_t flags, const KivLogMessage& content) {
    KivLogRecord record;
    EXPECT_OK(record.Fill({}, flags, {}, {}, content));
    return ToStd(record.message);
  };
  EXPECT_EQ(message(0, {.values = {true}}), L"'BOOL:TRUE'");
  EXPECT_EQ(message(0, {}), L"");
  // Without arguments the text is not a format, so %d stays.
  EXPECT_EQ(message(kLogFlagTypedValues, {.text = L"%d\r\n"}), L"%d\v\v");
  const std::wstring long_text(5000, L'x');
  EXPECT_EQ(message(0, {.text = L"%d\n%s", .arguments = KivBasFormatArgs{7, long_text}}), L"7\n" + long_text);
}

TEST(LogRecord, IsDroppedWhenItCannotBeHiddenAsAsked) {
  LogStart();
  KivLogRecord record;
  // Fill accepts both records, and the refusal comes from LogScrambleRecord. LogStart was given no
  // seal function for the first, and the second holds half a surrogate pair, which is not valid
  // text.
  ASSERT_OK(record.Fill({}, 0, {.scramble_mode = KivLogScrambleMode::kSealed}, {}, {.text = L"secret"}));
  EXPECT_EQ(LogScrambleRecord(record), BAS_E_NOT_SUPPORTED);
  ASSERT_OK(record.Fill({}, 0, {.scramble_mode = KivLogScrambleMode::kScrambled}, {}, {.text = L"\xD800"}));
  EXPECT_EQ(LogScrambleRecord(record), BAS_E_INVALID_DATA);
}

TEST(LogLayout, TheStandardLineFillsInForWhatIsMissing) {
  KivLogRecord record = Sample();
  record.revision.number = 0x100;
  KivBasString line;
  ASSERT_OK(LogFormatStandardLine(record, line));
  EXPECT_EQ(ToStd(line), L"[A.B] WARN 2021-06-15 08:30:05,042 " + Host() +
                             L" PID:1234 THID:5678 ID:MISSINGFILEID:123.100.256.6 MSG:*");
}

TEST(LogLayout, ACustomPatternMixesTokensAndText) {
  // A token ends where its name is matched, so %msgs gives the message and an s, and unknown names
  // stay as written. %% is one percent sign, so %%%msg gives that sign and then the message.
  const std::pair<const wchar_t*, std::wstring> cases[] = {
      {L"%date %time %hostname %msg", L"2021-06-15 08:30:05,042 " + Host() + L" hi"},
      {L"%logger|%severity|%filename|%line|%buildnr|%svnrev|%product|%pid|%tid", L"A.B|WARN|id|123|100|-1|6|1234|5678"},
      {L"%Msg%msgs %message %x 5%", L"hihis %message %x 5%"},
      {L"%%msg %%%msg a\\nb", L"%msg %hi a\nb"},
  };
  KivLogRecord record = Sample();
  record.origin.file_id = L"id";
  ASSERT_OK(record.message.Assign(L"hi"));
  KivLogCustomLayout layout;
  for (const auto& [pattern, expected] : cases) {
    KivLogConfigSection section;
    ASSERT_OK(section.AddScalar(L"LayoutType", L"Custom"));
    ASSERT_OK(section.AddScalar(L"Format", pattern));
    ASSERT_OK(layout.Configure(section));
    KivBasString line;
    ASSERT_OK(layout.Format(record, line));
    EXPECT_EQ(ToStd(line), expected);
  }

  KivLogConfiguration saved;
  ASSERT_OK(layout.SaveConfiguration(saved));
  // The format comes from the last case. Its \n has already become a line break, while the doubled
  // percent signs are saved as they were.
  EXPECT_EQ(Describe(saved), L"[] Format=<\"%%msg %%%msg a\nb\"> LayoutType=<Custom> Type=<Layout>");
  EXPECT_EQ(layout.SaveConfiguration(saved), LOG_E_KEY_EXISTS);
}

}  // namespace
