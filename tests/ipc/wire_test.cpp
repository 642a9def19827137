// What the peer of test_protocol.py cannot see from outside.

#include <algorithm>
#include <string>
#include <vector>

#include "ipc/wire/chunks.h"
#include "ipc/wire/handshake.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"

namespace {

using namespace std::string_literals;

// The key has three bytes, so position 5 starts at key byte 5 % 3 = 2 and gives 0x12 first. 2^32 %
// 3 is 1 and starts with 0x11; a position cut to 32 bits would be 0 and start with 0x10.
TEST(Keystream, GoesByTheWhole64BitPosition) {
  constexpr uint8_t kKey[] = {0, 1, 2};
  const struct {
    uint64_t position;
    std::array<uint8_t, 4> expected;
  } cases[] = {{0, {0x10, 0x11, 0x12, 0x10}}, {5, {0x12, 0x10, 0x11, 0x12}}, {1ull << 32, {0x11, 0x12, 0x10, 0x11}}};
  for (const auto& [position, expected] : cases) {
    std::array<uint8_t, 4> bytes = {0x10, 0x10, 0x10, 0x10};
    // Input and output are the same buffer, so the function has to work in place.
    KivFmwXorKeystream(bytes.data(), bytes.data(), bytes.size(), kKey, position);
    EXPECT_EQ(bytes, expected) << position;
  }
}

// The four bytes become "aaaa" only with key bytes 1, 2, 3, 1: '`' ^ 1, 'c' ^ 2, 'b' ^ 3 and '`' ^
// 1 are all 'a'.
TEST(ChunkStream, CanBeReadAgainAfterMoreHasCome) {
  const auto keys = KivBasMakeRef<KivFmwSessionKeyStream>();
  ASSERT_OK(keys->Keys().SetReadKey("\1\2\3"s));
  KivFmwCommChunkStream stream;
  stream.SetKeyStream(keys);
  char text[5] = {};
  for (const std::string& part : {"`c"s, "b`"s}) {
    uint8_t* room = nullptr;
    ASSERT_OK(stream.Extend(part.size(), room));
    std::ranges::copy(part, room);
    // Takes the key position back along with the data. Without that, the second read would start
    // in the middle of the key, and the position would not be 4 at the end.
    stream.Rewind();
    EXPECT_EQ(stream.Read(text, 4), part == "`c" ? BAS_E_END_OF_DATA : BAS_OK);
  }
  EXPECT_STREQ(text, "aaaa");
  EXPECT_EQ(keys->Keys().read_position, 4u);
}

TEST(ChunkReader, GrowsItsBufferOnlyAsBytesArrive) {
  KivFmwCommChunkStream message;
  KivFmwCommChunkReader reader(message);
  KivFmwAsyncRequest read;
  reader.SetFraming(KivFmwCommFraming::kChunks);
  ASSERT_OK(reader.Next(read));
  // Announces a body that is still not complete after a million bytes. The reader must not set
  // memory aside on the word of a header.
  const std::string header = "\0\0\xF0\xFF\xFF\xFF\0\0\0\0"s;
  ASSERT_GE(read.size, header.size());
  std::ranges::copy(header, read.buffer);
  uint32_t count = header.size();
  for (size_t arrived = 0; arrived < 1'000'000; arrived += count) {
    ASSERT_OK(reader.Advance(count));
    // Must be asked for after every Advance, since the buffer may have moved as it grew.
    ASSERT_OK(reader.Next(read));
    count = read.size;
    // After 100,000 bytes of the body, for example, the buffer may have at most 265,536.
    ASSERT_LE(message.WireBytes().Size(), 2 * arrived + 65'536);
  }
  EXPECT_FALSE(reader.HasMessage());
}

// The bytes of messages as the writer puts them on the wire.
std::string Written(const std::vector<std::string>& messages) {
  std::string wire;
  for (const std::string& text : messages) {
    KivFmwCommChunkStream message;
    EXPECT_OK(message.Write(text.data(), text.size()));
    KivFmwCommChunkWriter writer(message);
    writer.SetFraming(KivFmwCommFraming::kChunks);
    KivFmwAsyncRequest write;
    // One message can take several writes, as when a large body follows its header, so the parts
    // are gathered until the writer is done.
    while (!writer.IsDone()) {
      EXPECT_OK(writer.Next(write));
      wire.append(reinterpret_cast<const char*>(write.buffer), write.size);
    }
  }
  return wire;
}

struct ReadBack {
  std::vector<std::string> messages;
  int reads = 0;
};

// Reads messages from bytes that have all come, as a pipe gives them: at most `piece` bytes to a read that takes any
// amount.
ReadBack ReadFromWire(const std::string& wire, size_t piece) {
  KivFmwCommChunkStream message;
  KivFmwCommChunkReader reader(message);
  reader.SetFraming(KivFmwCommFraming::kChunks);
  ReadBack back;
  size_t at = 0;
  // One read can bring in the start of later messages, so there may be more to find after the wire
  // is used up.
  while (at < wire.size() || reader.HasReadAhead()) {
    reader.Restart();
    while (!reader.HasMessage()) {
      KivFmwAsyncRequest read;
      EXPECT_OK(reader.Next(read));
      // A read that takes any amount gets at most a piece; any other must be filled completely, as
      // the reader counts on its full size.
      const size_t count = read.any_amount ? std::min({size_t{read.size}, piece, wire.size() - at}) : read.size;
      // A read of size 0 is allowed, for what is needed may have been read ahead. A read that
      // wants bytes when none are left would repeat for ever, so the function gives up.
      if (count > wire.size() - at || (read.size != 0 && count == 0)) {
        ADD_FAILURE() << "a read past the end at " << at;
        return back;
      }
      back.reads += read.size != 0;
      std::copy_n(wire.begin() + at, count, read.buffer);
      at += count;
      EXPECT_OK(reader.Advance(count));
    }
    const KivBasByteView bytes = message.WireBytes();
    // Copied now, because the view is into the message that the next Restart uses again.
    back.messages.emplace_back(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
  }
  return back;
}

TEST(ChunkReader, FindsEachMessageHoweverTheBytesCome) {
  // The sizes lie on both sides of 4096, and one message is empty. Pieces of 10 and 4106 bytes end
  // exactly after a header and after a header with 4096 bytes; the largest is longer than the
  // whole wire.
  const std::vector<std::string> messages = {
      "one", "", std::string(4096, 'a'), std::string(4097, 'b'), "two", std::string(200'000, 'c'), "three"};
  const std::string wire = Written(messages);
  for (const size_t piece : {1, 3, 10, 11, 64, 4106, 100'000, 1'000'000}) {
    EXPECT_EQ(ReadFromWire(wire, piece).messages, messages) << piece;
  }
  // Segments of their own, of which one is empty, in one chunk.
  const std::string segments = "\2\0\3\0\0\0\0\0\0\0abc\0\0\0\0\0\0\0\0\0\0\2\0\0\0\0\0\0\0de"s + Written({"next"});
  for (const size_t piece : {1, 9, 10, 4106}) {
    // The three segments come out as one message, and "next" shows that the reader stopped exactly
    // at its end.
    EXPECT_EQ(ReadFromWire(segments, piece).messages, (std::vector<std::string>{"abcde", "next"})) << piece;
  }
}

TEST(ChunkReader, ReadsAMessageWrittenAtOnceAtOnce) {
  EXPECT_EQ(ReadFromWire(Written({std::string(64, 'x')}), 1'000'000).reads, 1);
  // The first read takes in all three messages, and the other two are then served from what was
  // read ahead.
  EXPECT_EQ(ReadFromWire(Written({"a", "b", "c"}), 1'000'000).reads, 1);
  // A body that the writer sends after its header is read on its own.
  EXPECT_EQ(ReadFromWire(Written({std::string(5000, 'x')}), 4106).reads, 2);
}

TEST(Handshake, EndsWhenVersionZeroIsRefusedToo) {
  // The last four bytes are the error 0xE001018D, low byte first, the same value that
  // FMW_E_WRONG_VERSION has in the test below.
  const std::string refusal = "\2\0\x8D\x01\x01\xE0"s;
  KivFmwCommClientHandshake client;
  KivBasMemoryStream output;
  bool produced = false;
  ASSERT_OK(client.Start(output));
  // The first refusal makes the client fall back from version 1 to 0. There is nothing below that,
  // so the second one is returned as the error. Reset goes back to offering version 1.
  ASSERT_OK(client.Process(refusal, produced, output));
  EXPECT_EQ(client.GetVersion(), 0);
  EXPECT_EQ(ToUnsigned(client.Process(refusal, produced, output)), 0xE001018D);
  EXPECT_FALSE(produced);
  client.Reset();
  EXPECT_EQ(client.GetVersion(), 1);
}

TEST(Messages, DescribeThemselves) {
  KivFmwCommHello hello;
  ASSERT_OK(hello.SetIdAndVersion(1));
  const auto dump = [](const KivFmwCommMessage& message) {
    KivBasString line;
    EXPECT_OK(message.Dump(L"> ", line));
    return ToStd(line);
  };
  EXPECT_EQ(dump(hello), L"> Hello, id=KivFmwAsyncCommProtocol, version=1, flags=0.");
  EXPECT_EQ(dump(KivFmwCommResult(FMW_E_WRONG_VERSION)), L"> Result 0xe001018d");
  // The line gives the length of the key data but not its bytes.
  EXPECT_EQ(dump(KivFmwCommXK1Key()), L"> XK1Key, length=100.");
}

}  // namespace
