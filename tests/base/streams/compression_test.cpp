// What the formats' own tools can judge is in test_compression.py.

#include "base/streams/bzip2_stream.h"
#include "base/streams/lzma2_decode_stream.h"
#include "base/streams/stream_ref.h"
#include "tests/support/results.h"
#include "tests/support/streams.h"

namespace {

using namespace std::string_literals;
using enum KivBasCodecMode;

// The property byte, one stored chunk of "hello", and the end mark.
const std::string kLzma2Hello = "\0\1\0\4hello\0"s;

// Each refused Attach leaves the stream free for the next, until one succeeds. From then on a
// second Attach is refused, and the mode fixes which of Read and Write may be used.
TEST(Bzip2Stream, RefusesABadAttachmentAndTheWrongDirection) {
  KivBasMemoryStream memory, read_only(KivBasBytesOf("x"));
  KivBasBzip2Stream stream;
  char byte = 0;
  EXPECT_EQ(stream.Read(&byte, 1), BAS_E_NOT_INITIALIZED);
  EXPECT_EQ(stream.Attach(stream, kDecompress), BAS_E_INVALIDARG);
  EXPECT_EQ(stream.Attach(read_only, kCompress), BAS_E_INVALIDARG);
  EXPECT_EQ(stream.Attach(memory, kCompress, 0), BAS_E_INVALIDARG);
  ASSERT_OK(stream.Attach(memory, kCompress));
  EXPECT_EQ(stream.Attach(memory, kCompress), BAS_E_INVALIDARG);
  EXPECT_EQ(stream.Read(&byte, 1), BAS_E_INVALID_OPERATION);
  struct : KivBasStreamOperation {
  } operation;
  EXPECT_EQ(stream.Write(&byte, 1, nullptr, &operation), BAS_E_STREAM_FLAGS);
}

TEST(Bzip2Stream, FinishesAtItsEndAndReadsExactCounts) {
  // The block size is brought into the range 1 to 9, which the header shows as its fourth
  // character: 0 gives BZh1 and 12 gives BZh9.
  for (auto [block_size, header] : {std::pair{0, "BZh1"}, {12, "BZh9"}}) {
    KivBasMemoryStream memory;
    KivBasStreamRef exported(memory);
    {
      // The writer is not closed by hand: its destructor at the end of this block finishes the
      // compressed data, so memory may be read after that.
      KivBasBzip2Stream writer;
      ASSERT_OK(writer.Attach(exported, kCompress, 3, block_size));
      EXPECT_OK(writer.Write("hello", 5));
    }
    EXPECT_TRUE(ContentOf(memory).starts_with(header));

    TricklingStream packed(ContentOf(memory), 1);
    KivBasBzip2Stream reader;
    char text[5] = {};
    ASSERT_OK(reader.Attach(packed, kDecompress));
    EXPECT_OK(reader.Read(text, 4));
    EXPECT_STREQ(text, "hell");
    // One byte is left and two are asked for. Without a count to report the shortfall, the read
    // must fail.
    EXPECT_EQ(reader.Read(text, 2), BAS_E_END_OF_DATA);
  }
}

TEST(Bzip2Stream, PassesOnAFailureOfTheInnerStream) {
  char block[8];
  KivBasMemoryStream small;
  // Even an empty bzip2 stream takes 14 bytes: 4 of header, 6 of end mark and 4 of checksum. The 8
  // here cannot hold it, so Close must report the full stream. The same object can be attached
  // again afterwards.
  small.AttachFixed(block, sizeof block);
  KivBasBzip2Stream stream;
  ASSERT_OK(stream.Attach(small, kCompress));
  EXPECT_EQ(stream.Close(), BAS_E_STREAM_FULL);

  TricklingStream failing("BZh9", 4, BAS_E_READ_FAULT);
  ASSERT_OK(stream.Attach(failing, kDecompress));
  EXPECT_EQ(stream.Read(block, 1), BAS_E_READ_FAULT);
}

TEST(Lzma2Stream, StaysDetachedAfterABadStart) {
  // Property 40 is the largest that the format allows, so 41 is bad data, while 40 is valid but
  // asks for almost 4 GiB.
  const std::pair<std::string, KivBasResult> cases[] = {
      {"", BAS_E_END_OF_DATA}, {{41}, BAS_E_DECODE_FAILED}, {{40}, BAS_E_OUTOFMEMORY}};
  for (const auto& [bytes, result] : cases) {
    KivBasMemoryStream good(kLzma2Hello), bad(bytes);
    KivBasLzma2DecodeStream stream;
    // A good attachment comes first, to show that a failed Attach drops it instead of falling back
    // to it.
    ASSERT_OK(stream.Attach(good, 16));
    EXPECT_EQ(stream.Attach(bad, 16), result);
    char byte = 0;
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.Read(&byte, 1), BAS_E_NOT_INITIALIZED);
  }
}

// A file may ask for a dictionary of 4 GiB, which a decoder that reads five bytes does without.
TEST(Lzma2Stream, TakesNoLargerDictionaryThanItsOutputNeeds) {
  // The properties mean dictionaries of 4 KiB, 2 GiB and almost 4 GiB. The last argument of
  // Attach, 5, bounds the output and so the memory taken.
  for (const uint8_t property : {uint8_t{0}, uint8_t{38}, uint8_t{40}}) {
    const std::string data = static_cast<char>(property) + kLzma2Hello.substr(1);
    KivBasMemoryStream inner(data);
    KivBasLzma2DecodeStream stream;
    ASSERT_OK(stream.Attach(inner, 16, 5));
    char text[5];
    ASSERT_OK(stream.Read(text, sizeof text));
    EXPECT_EQ(std::string(text, sizeof text), "hello");
  }
  // 0x29 is 41, which stays invalid however small the output is.
  const std::string refused_data = "\x29"s + kLzma2Hello.substr(1);
  KivBasMemoryStream refused(refused_data);
  EXPECT_EQ(KivBasLzma2DecodeStream().Attach(refused, 16, 5), BAS_E_DECODE_FAILED);
}

TEST(Lzma2Stream, TellsHowItsInputEnded) {
  // The whole data is 10 bytes: the property, 3 of chunk header, 5 of text and the end mark. Cut
  // to 7 it still yields "hel". In the first row the end mark comes before the read fault, so the
  // fault is not reported.
  const struct {
    size_t length;
    KivBasResult ending;
    KivBasResult result;
    std::string text;
  } cases[] = {{10, BAS_E_READ_FAULT, BAS_S_PARTIAL_DATA, "hello"},
               {7, BAS_E_END_OF_DATA, BAS_S_PARTIAL_DATA, "hel"},
               {1, BAS_E_END_OF_DATA, BAS_S_PARTIAL_DATA, ""},
               {7, BAS_E_READ_FAULT, BAS_E_READ_FAULT, "hel"}};
  for (const auto& row : cases) {
    TricklingStream inner(kLzma2Hello.substr(0, row.length), 2, row.ending);
    KivBasLzma2DecodeStream stream;
    ASSERT_OK(stream.Attach(inner, 16));
    char text[8];
    uint32_t done = 0;
    EXPECT_EQ(stream.Read(text, sizeof text, &done), row.result);
    EXPECT_EQ(std::string(text, done), row.text);
    // After a partial read the next one succeeds with a count of 0, but a fault of the inner
    // stream is reported again.
    EXPECT_EQ(stream.Read(text, sizeof text, &done), Failed(row.result) ? row.result : BAS_OK);
    EXPECT_EQ(done, 0u);
    // Without a count the end cannot be told from a full read, so here it is a failure.
    EXPECT_EQ(stream.Read(text, 1), row.result == BAS_E_READ_FAULT ? row.result : BAS_E_END_OF_DATA);
  }
}

}  // namespace
