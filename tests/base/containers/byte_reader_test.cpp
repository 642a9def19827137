/*
 * Reads a fixed array of ten bytes to check field order, offsets and bounds, and that a read past
 * the end fails without moving the reader.
 */
#include "base/containers/byte_reader.h"

#include "tests/support/printers.h"
#include "tests/support/results.h"

namespace {

constexpr uint8_t kBytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 'h', 0, 'i', 0, 0xFF};

TEST(ByteReader, ReadsUnalignedLittleEndianFields) {
  KivBasByteReader reader(kBytes);
  uint8_t tag = 0;
  uint32_t number = 0;
  KivBasString text;
  KivBasByteView tail;
  // The tag takes byte 0 and the number bytes 1 to 4. The text's length counts characters, so 2
  // takes four bytes and leaves the 0xFF at offset 9.
  ASSERT_OK(reader.Read(tag, number));
  ASSERT_OK(reader.ReadWideText(2, text));
  ASSERT_OK(reader.ReadBytes(1, tail));
  EXPECT_EQ(tag, 1);
  EXPECT_EQ(number, 0x05040302u);
  EXPECT_EQ(text, L"hi");
  EXPECT_EQ(tail.Data(), kBytes + 9);
  EXPECT_TRUE(reader.AtEnd());
  ASSERT_OK(reader.ReadAt(6, number));
  EXPECT_EQ(number, 0xFF006900u);
}

TEST(ByteReader, NothingWrapsAroundTheEnd) {
  KivBasByteReader reader(kBytes, BAS_E_TRUNCATED_DATA);
  ASSERT_OK(reader.Skip(4));
  KivBasByteView bytes;
  KivBasString text;
  uint32_t first = 7;
  uint32_t second = 7;
  // 11 is one past the size. 0x100000001 cut to 32 bits would be 1, 2^63 characters doubled to
  // bytes would be 0, and ~0 added to position 4 would be 3.
  for (const uint64_t size : {11ull, 0xFFFFFFFFull, 0x100000001ull, 0x8000000000000000ull, ~0ull}) {
    for (const KivBasResult result :
         {reader.Seek(size), reader.Skip(size), reader.ReadBytes(size, bytes), reader.ReadWideText(size, text),
          reader.Slice(size, 1, bytes), reader.Slice(1, size, bytes), reader.ReadAt(size, first)}) {
      EXPECT_EQ(result, BAS_E_TRUNCATED_DATA) << size;
    }
  }
  // Six bytes are left: the first number would fit, the second not, and neither is written.
  EXPECT_EQ(reader.Read(first, second), BAS_E_TRUNCATED_DATA);
  EXPECT_EQ(reader.ReadAt(7, first), BAS_E_TRUNCATED_DATA);
  EXPECT_EQ(reader.ReadWideText(4, text), BAS_E_TRUNCATED_DATA);
  EXPECT_EQ(first, 7u);
  EXPECT_EQ(reader.Position(), 4u);
  EXPECT_OK(reader.Slice(10, 0, bytes));
}

}  // namespace
