/*
 * Checks the conversions between UTF-8, UTF-16, UTF-7, Latin-1 and the code pages, then bounded
 * copying, Base64 and form encoding. The cases are mostly at the edges: malformed input, which is
 * refused or let through by rule, targets one element too small, and strings that must keep their
 * content when a conversion fails.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/encoding/base64.h"
#include "base/encoding/code_page.h"
#include "base/encoding/converters.h"
#include "base/encoding/form_encoding.h"
#include "base/text/bounded_text.h"
#include "tests/support/results.h"

namespace {

using namespace std::string_literals;

std::string Converted(BasConverter* convert, const std::string& source) {
  char target[64];
  uint32_t size = 0;
  // Only invalid data is told apart; UTF-16 comes back as its bytes, the low one first.
  return convert(source, target, sizeof target, &size) == BAS_E_INVALID_DATA ? "invalid" : std::string(target, size);
}

TEST(Converters, RefuseMalformedInput) {
  // Overlong forms, a value above U+10FFFF, a lead byte for five bytes, a byte that never occurs,
  // a character cut short, and one with a wrong second byte.
  for (const auto& utf8 : {"\xC0\x80", "\xE0\x80\x80", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80",
                           "\xFF", "\xE2\x82", "\xE2(\xAC"}) {
    EXPECT_EQ(Converted(BasUtf8ToUtf16, utf8), "invalid") << testing::PrintToString(utf8);
  }
  // Half a unit, a low surrogate alone, a high one at the end, and a high one before "!".
  for (const auto& utf16 : {"a"s, "\0\xDC"s, "\0\xD8"s, "\0\xD8!\0"s}) {
    EXPECT_EQ(Converted(BasUtf16ToUtf8, utf16), "invalid") << testing::PrintToString(utf16);
  }
  // "+2D0-" holds the high surrogate D83D alone, and "+2D0AYQ-" lets an "a" follow it.
  for (const auto& utf7 : {"+2D3", "+2D0-", "+2D0AYQ-"}) EXPECT_EQ(Converted(BasUtf7ToUtf8, utf7), "invalid") << utf7;
}

TEST(Converters, KeepTheirLeniencies) {
  EXPECT_EQ(Converted(BasUtf8ToLatin1, "a\x80z"), "az");
  // A surrogate encoded as UTF-8 passes into UTF-16, although the way back refuses one that stands
  // alone.
  EXPECT_EQ(Converted(BasUtf8ToUtf16, "\xED\xA0\x80"), "\0\xD8"s);
  // A run of Base64 ends at a byte that is not part of it, or at the end of the text, without a
  // closing "-". The expected literal is split because "\xE9a" would be read as one longer escape.
  EXPECT_EQ(Converted(BasUtf7ToLatin1, "+-~+AGE\xE9+AGE"),
            "+~a\xE9"
            "a");
  EXPECT_EQ(Converted(BasLatin1ToUtf7, "a~b+ \0!"s), "a+AH4-b+- \0+ACE-"s);
}

TEST(Converters, NeverWriteAPartOfACharacter) {
  const KivBasStringView text = L"a\u20ac";
  uint8_t bytes[4] = {};
  uint8_t* position = bytes;
  // The "a" takes one of the three bytes, and the euro sign needs three where two are left: the
  // position stays after the "a" and nothing of the sign is written.
  EXPECT_EQ(BasUtf16ToUtf8(text.begin(), text.end(), position, bytes + 3), BAS_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(position, bytes + 1);
  EXPECT_EQ(bytes[1], 0);
  uint32_t size = 10;
  // The size is added to what is there: 10 and 1 and 3 make 14.
  EXPECT_OK(BasUtf16ToUtf8Size(text.begin(), text.end(), size));
  EXPECT_EQ(size, 14u);
}

TEST(CodePage, ASmallTargetIsTerminatedAndLearnsTheCapacityNeeded) {
  for (const auto encoding : {KivBasEncoding::kAnsi, KivBasEncoding::kOem, KivBasEncoding::kUtf8}) {
    for (const uint32_t capacity : {0, 1, 3, 4}) {
      wchar_t wide[] = L"?????";
      char narrow[] = "?????";
      uint32_t count = 0;
      const KivBasResult expected = capacity == 4 ? BAS_OK : BAS_E_BUFFER_TOO_SMALL;
      EXPECT_EQ(BasMbToWide(encoding, "abc", wide, capacity, &count), expected);
      EXPECT_EQ(BasWideToMb(encoding, L"abc", narrow, capacity), expected);
      // On success the count leaves out the terminator, on failure it is the capacity needed with
      // it.
      EXPECT_EQ(count, capacity == 4 ? 3u : 4u);
      // A capacity of 0 has no room even for a terminator, so the target stays as it was.
      EXPECT_STREQ(wide, capacity == 4 ? L"abc" : capacity == 0 ? L"?????" : L"");
      EXPECT_STREQ(narrow, capacity == 4 ? "abc" : capacity == 0 ? "?????" : "");
      EXPECT_EQ(wide[capacity], L'?');
      EXPECT_EQ(narrow[capacity], '?');
    }
  }
}

TEST(CodePage, AFailedConversionKeepsTheString) {
  KivBasString wide;
  KivBasStringA narrow;
  ASSERT_OK(wide.AssignUtf8("\xC3\xA9"));
  ASSERT_OK(narrow.AssignUtf8FromWide(wide));
  EXPECT_EQ(wide.AssignUtf8("longer\xC3"), BAS_E_INVALID_DATA);
  EXPECT_EQ(wide.AssignMultiByte(KivBasEncoding::kUtf16, "odd"), BAS_E_INVALID_DATA);
  EXPECT_EQ(wide.AssignMultiByte(KivBasEncoding{6}, "text"), BAS_E_NOT_AVAILABLE);
  EXPECT_EQ(narrow.AssignUtf8FromWide(L"lone\xD800"), BAS_E_INVALID_DATA);
  EXPECT_STREQ(wide.CStr(), L"\u00e9");
  EXPECT_STREQ(narrow.CStr(), "\xC3\xA9");
}

TEST(TextCopyWithCount, TellsTheCapacityNeeded) {
  wchar_t text[] = L"old";
  size_t count = 0;
  // Here a target that is too small keeps its old text, where the code page functions empty it.
  EXPECT_EQ(BasTextCopyWithCount(text, 3, L"new", &count), BAS_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(count, 4u);
  EXPECT_STREQ(text, L"old");
  EXPECT_OK(BasTextCopyWithCount(text, 4, L"new", &count));
  EXPECT_EQ(count, 3u);
  EXPECT_STREQ(text, L"new");
}

TEST(Base64, DecodingIsStrictButForWhiteSpace) {
  KivBasByteVector bytes;
  ASSERT_OK(KivBasBase64Decode(L" Y\tW\r\nJjYQ= =\n", bytes));
  // Wrong lengths, padding that is missing, misplaced or followed by more, and letters outside the
  // alphabet. U+0141 would pass for "A" if it were cut to its low byte.
  for (const wchar_t* text : {L"Y", L"YWI", L"YQ=", L"=AAA", L"Y===", L"YQ=A", L"YWI==", L"YQ======", L"YQ==YQ==",
                              L"YWJj====", L"YW-j", L"YWJ\u0141"}) {
    EXPECT_EQ(KivBasBase64Decode(text, bytes), BAS_E_INVALID_DATA) << text;
  }
  EXPECT_TRUE(KivBasByteView(bytes).AsText() == "abca");
}

TEST(Base64, ChecksTheRoomOfBuffers) {
  wchar_t text[5];
  EXPECT_EQ(BasBase64EncodeToBuffer(KivBasBytesOf("ab"), text, 3), BAS_E_BUFFER_TOO_SMALL);
  // The room counts the four characters without the terminator, which takes a fifth element.
  EXPECT_OK(BasBase64EncodeToBuffer(KivBasBytesOf("ab"), text, 4));
  EXPECT_STREQ(text, L"YWI=");
  uint8_t bytes[3];
  uint32_t written = 0;
  // The text holds two bytes, but room is asked for the full group of three.
  EXPECT_EQ(KivBasBase64DecodeToBuffer("YWI=", bytes, 2, written), BAS_E_BUFFER_TOO_SMALL);
  EXPECT_OK(KivBasBase64DecodeToBuffer("YWI=", bytes, 3, written));
  EXPECT_EQ(written, 2u);
}

TEST(FormEncoding, JoinsFieldsAndNormalisesLineEnds) {
  KivBasByteVector body;
  ASSERT_OK(KivBasFormAppendField("a b", "c&d=_\xE9", body));
  ASSERT_OK(KivBasFormAppendField("Z9", "\r\n|\n|\r", body));
  // A lone line feed becomes a carriage return and line feed, an existing pair is not doubled, and
  // a lone carriage return stays. The "&" comes from the second call, as the body is no longer
  // empty.
  EXPECT_EQ(std::string(body.begin(), body.end()), "a+b=c%26d%3D%5F%E9&Z9=%0D%0A%7C%0D%0A%7C%0D");
}

}  // namespace
