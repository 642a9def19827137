#include "base/streams/memory_stream.h"

#include "base/streams/stream_values.h"
#include "tests/support/results.h"
#include "tests/support/stream_contract.h"
#include "tests/support/streams.h"

namespace {

using namespace std::string_literals;

TEST(MemoryStream, KeepsTheContractInStorageOfItsOwn) {
  KivBasMemoryStream stream;
  ExpectSeekableStreamContract(stream);
  EXPECT_EQ(stream.SetSize(0x100000000), BAS_E_STREAM_TOO_LARGE);
  EXPECT_EQ(stream.SetSize(0xFFFFFFFF), BAS_E_OUTOFMEMORY);
  EXPECT_EQ(stream.WriteAt(0xFFFFFFFF, "x", 1), BAS_E_END_OF_DATA);
  EXPECT_EQ(stream.WriteAt(-1, "xy", 2), BAS_E_END_OF_DATA);

  EXPECT_OK(stream.SetSize(2));
  EXPECT_OK(stream.Write("!", 1));
  EXPECT_EQ(ContentOf(stream), "01!") << "shrinking brings the position back";
}

TEST(MemoryStream, KeepsTheContractInAFixedBlockUpToItsCapacity) {
  std::string block(17, '#');
  KivBasMemoryStream stream;
  stream.AttachFixed(block.data(), 16);
  ExpectSeekableStreamContract(stream);
  EXPECT_EQ(stream.Write("ab", 2), BAS_E_STREAM_FULL);
  EXPECT_OK(stream.Write("z", 1));
  EXPECT_EQ(block.substr(14), "yz#");
}

TEST(MemoryStream, KeepsTheContractInACallersBufferAndReleasesItOnce) {
  struct CountingBuffer : KivBasBuffer {
    void Release() override { ++releases; }
    KivBasResult Resize(size_t count) override { return bytes.Resize(count); }
    KivBasResult Reserve(size_t count) override { return bytes.Reserve(count); }
    uint8_t* Data() override { return bytes.Data(); }
    const uint8_t* Data() const override { return bytes.Data(); }
    size_t Size() const override { return bytes.Size(); }
    KivBasByteVector bytes;
    int releases = 0;
  } buffer;
  {
    KivBasMemoryStream stream, other;
    stream.AttachBuffer(buffer, KivBasMemoryStream::kOwnsBuffer | KivBasMemoryStream::kReservesBuffer);
    ExpectSeekableStreamContract(stream);
    stream.Swap(other);
    EXPECT_OK(other.Write("z", 1));
    EXPECT_EQ(stream.Size(), 0u);
    EXPECT_EQ(buffer.releases, 0);
  }
  EXPECT_EQ(buffer.bytes.Size(), 16u);
  EXPECT_EQ(buffer.releases, 1);
}

TEST(MemoryStream, NeverChangesReadOnlyBytes) {
  KivBasMemoryStream stream(KivBasBytesOf("abc"));
  KivBasStreamViewHolder view;
  EXPECT_EQ(stream.Write("x", 1), BAS_E_ACCESS_DENIED);
  EXPECT_EQ(stream.SetSize(1), BAS_E_ACCESS_DENIED);
  EXPECT_EQ(stream.MapView(0, 0, KivBasViewAccess::kReadWrite, view), BAS_E_ACCESS_DENIED);
  EXPECT_EQ(ContentOf(stream), "abc");
  stream.Reset();
  EXPECT_OK(stream.Write("x", 1));
}

TEST(StreamCopy, CopiesAnExactCountOrToTheEnd) {
  const std::string bytes = std::string(4096, 'a') + std::string(904, 'b');
  const struct {
    uint64_t count;
    KivBasResult result;
    size_t copied;
  } cases[] = {{kToEnd, BAS_OK, 5000},
               {UINT64_MAX, BAS_OK, 5000},
               {0, BAS_OK, 0},
               {4097, BAS_OK, 4097},
               {5001, BAS_E_END_OF_DATA, 4096}};
  for (const auto& [count, result, copied] : cases) {
    KivBasMemoryStream source(bytes), destination;
    EXPECT_EQ(BasStreamCopy(destination, source, count), result) << count;
    EXPECT_EQ(ContentOf(destination), bytes.substr(0, copied));
  }
}

TEST(StreamCopy, PassesOnAFailureOfEitherSide) {
  TricklingStream failing("abcde", 2, BAS_E_READ_FAULT);
  KivBasMemoryStream copy, read_only(KivBasBytesOf("abc"));
  EXPECT_EQ(BasStreamCopy(copy, failing, kToEnd), BAS_E_READ_FAULT);
  EXPECT_EQ(ContentOf(copy), "abcde");
  EXPECT_OK(copy.Seek(0));
  EXPECT_EQ(BasStreamCopy(read_only, copy, kToEnd), BAS_E_ACCESS_DENIED);
}

TEST(StreamValues, HaveTheirWireFormsAndComeBack) {
  KivBasMemoryStream stream;
  EXPECT_OK(KivBasStreamWriteString(stream, L"ab"));
  EXPECT_OK(KivBasStreamWriteString(stream, L""));
  EXPECT_OK(KivBasStreamWriteBool(stream, true));
  EXPECT_OK(KivBasStreamWriteU64(stream, -2));
  EXPECT_OK(KivBasStreamWriteBlob(stream, KivBasBytesOf("xyz")));
  EXPECT_EQ(ContentOf(stream),
            "\2\0\0\0\0\0\0\0a\0b\0"
            "\0\0\0\0\0\0\0\0"
            "\1"
            "\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF"
            "\3\0\0\0\0\0\0\0xyz"s);

  KivBasString text;
  bool flag = false;
  int64_t number = 0;
  KivBasByteBlock blob;
  EXPECT_OK(stream.Seek(0));
  for (const wchar_t* expected : {L"ab", L""}) {
    EXPECT_OK(KivBasStreamReadString(stream, text));
    EXPECT_STREQ(text.CStr(), expected);
  }
  EXPECT_OK(KivBasStreamReadBool(stream, flag));
  EXPECT_OK(KivBasStreamReadI64(stream, number));
  EXPECT_OK(KivBasStreamReadBlob(stream, blob));
  EXPECT_TRUE(flag && number == -2 && KivBasBytesOf("xyz").Equals(blob));
}

TEST(StreamValues, RefuseWhatAHostilePeerSends) {
  const std::pair<uint64_t, KivBasResult> counts[] = {
      {0x100000001, BAS_E_VALUE_TOO_LARGE}, {0xFFFFFFFF, BAS_E_VALUE_TOO_LARGE}, {0x80000001, BAS_E_VALUE_TOO_LARGE},
      {0x7FFFFFFF, BAS_E_VALUE_TOO_LARGE},  {0x7FFFFFFE, BAS_E_OUTOFMEMORY},     {5, BAS_E_END_OF_DATA}};
  for (const auto& [count, result] : counts) {
    const uint64_t message[] = {count, 0};
    KivBasMemoryStream stream(KivBasBytesOfValue(message));
    KivBasString text;
    ASSERT_OK(text.Assign(L"kept"));
    EXPECT_EQ(KivBasStreamReadString(stream, text), result) << count;
    EXPECT_STREQ(text.CStr(), L"kept");
  }
  bool flag = false;
  KivBasMemoryStream two(KivBasBytesOf("\2"));
  EXPECT_EQ(KivBasStreamReadBool(two, flag), BAS_E_CRC);
}

}  // namespace
