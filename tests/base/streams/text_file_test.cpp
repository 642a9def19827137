#include "base/streams/text_file.h"

#include "tests/support/results.h"
#include "tests/support/streams.h"

namespace {

using namespace std::string_literals;
using enum KivSetupTextEncoding;
using enum KivSetupLineBreak;

TEST(TextFile, ReadsEveryEncodingAndBreakHoweverTheBytesArrive) {
  const std::string chunk_less_one(4095, 'x');
  const struct {
    std::string bytes;
    std::wstring text;
    KivSetupTextEncoding encoding;
    KivSetupLineBreak line_break;
    KivSetupTextEncoding preset = kDetect;
  } cases[] = {
      {"", L"", kDetect, kNotSet},
      {"a\r\nb", L"a\nb\n", kAnsi, kCrLf},
      {"a\rb\n", L"a\nb\n", kAnsi, kCr},
      {"a\n\nb\r", L"a\n\nb\n", kAnsi, kLf},
      {"\xE9", L"\u00E9\n", kAnsi, kNotSet},
      {chunk_less_one + "\r\nb", std::wstring(4095, L'x') + L"\nb\n", kAnsi, kCrLf},
      {"\xEF\xBB\xBF", L"", kUtf8, kNotSet},
      {"\xEF\xBB\xBF\xC4\x8D\n", L"\u010D\n", kUtf8, kLf},
      {"\xC4\x8D\n", L"\u010D\n", kUtf8, kCrLf, kUtf8},
      {"\xFF\xFE\x0D\x01\r\0\n\0\0\x0A"s, L"\u010D\n\u0A00\n", kUtf16Le, kCrLf},
      {"\xFE\xFF\x01\x0D\0\n\x0A\0"s, L"\u010D\n\u0A00\n", kUtf16Be, kLf},
      {"\xEF\xBB\xBFx\0"s, L"x\n", kUtf16Le, kCrLf, kUtf16Le},
      {"\xFF\xFEx\0y"s, L"x\n", kUtf16Le, kNotSet},
      {"\xFF\xFEx\0\r\0\n"s, L"x\n", kUtf16Le, kCr},
  };
  for (const auto& row : cases) {
    for (size_t piece : {1, 3, 4096}) {
      SCOPED_TRACE(testing::Message() << "case " << &row - cases << " in pieces of " << piece);
      TricklingStream stream(row.bytes, piece);
      KivSetupTextFile file(stream, row.preset);
      KivBasString text;
      EXPECT_OK(file.ReadAll(text));
      EXPECT_EQ(text.CStr(), row.text);
      EXPECT_EQ(file.encoding(), row.encoding);
      EXPECT_EQ(file.line_break(), row.line_break);
      EXPECT_EQ(file.ReadLine(text), BAS_E_END_OF_DATA);
    }
  }
}

TEST(TextFile, PassesOnWhatItCannotRead) {
  const struct {
    std::string bytes;
    KivSetupTextEncoding encoding;
    KivBasResult ending;
    KivBasResult result;
  } cases[] = {{"one\ntwo", kAnsi, BAS_E_READ_FAULT, BAS_E_READ_FAULT},
               {"one\n\xFF\n", kUtf8, BAS_E_END_OF_DATA, BAS_E_INVALID_DATA},
               {"a\0\0\0"s, kUtf32Le, BAS_E_END_OF_DATA, BAS_E_NOT_AVAILABLE}};
  for (const auto& row : cases) {
    TricklingStream stream(row.bytes, 4096, row.ending);
    KivBasString text;
    EXPECT_EQ(KivSetupTextFile(stream, row.encoding).ReadAll(text), row.result);
    EXPECT_TRUE(text.IsEmpty());
  }
}

TEST(TextFile, WritesItsEncodingAndBreakWithNoMark) {
  const struct {
    KivSetupTextEncoding encoding;
    KivSetupLineBreak line_break;
    std::string bytes;
  } cases[] = {
      {kUtf8, kNotSet, "\xC3\xA9\r\ny\r\n"},           {kAnsi, kCr, "\xE9\ry\r"}, {kUtf16Le, kLf, "\xE9\0\n\0y\0\n\0"s},
      {kUtf16Be, kCrLf, "\0\xE9\0\r\0\n\0y\0\r\0\n"s}, {kUtf32Le, kLf, ""},       {kDetect, kNotSet, ""}};
  for (const auto& row : cases) {
    KivBasMemoryStream stream;
    EXPECT_EQ(KivSetupTextFile(stream, row.encoding, row.line_break).WriteLine(L"\u00E9\ny"),
              row.bytes.empty() ? BAS_E_NOT_AVAILABLE : BAS_OK);
    EXPECT_EQ(ContentOf(stream), row.bytes);
  }
}

TEST(TextFile, CarriesAnAnsiLineLongerThanACountedString) {
  const std::wstring line(70'000, L'\u00E9');
  KivBasMemoryStream stream;
  EXPECT_OK(KivSetupTextFile(stream, kAnsi).Write(line));
  EXPECT_OK(stream.Seek(0));
  KivBasString read;
  EXPECT_OK(KivSetupTextFile(stream).ReadLine(read));
  EXPECT_TRUE(read.CStr() == line);
}

}  // namespace
