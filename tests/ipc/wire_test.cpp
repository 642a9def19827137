// What the peer of test_protocol.py cannot see from outside.

#include <algorithm>
#include <string>

#include "ipc/wire/chunks.h"
#include "ipc/wire/handshake.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"

namespace {

using namespace std::string_literals;

TEST(Keystream, GoesByTheWhole64BitPosition) {
  constexpr uint8_t kKey[] = {0, 1, 2};
  const struct {
    uint64_t position;
    std::array<uint8_t, 4> expected;
  } cases[] = {{0, {0x10, 0x11, 0x12, 0x10}}, {5, {0x12, 0x10, 0x11, 0x12}}, {1ull << 32, {0x11, 0x12, 0x10, 0x11}}};
  for (const auto& [position, expected] : cases) {
    std::array<uint8_t, 4> bytes = {0x10, 0x10, 0x10, 0x10};
    KivFmwXorKeystream(bytes.data(), bytes.data(), bytes.size(), kKey, position);
    EXPECT_EQ(bytes, expected) << position;
  }
}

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
  ASSERT_EQ(read.size, 10u);
  std::ranges::copy("\0\0\xF0\xFF\xFF\xFF\0\0\0\0"s, read.buffer);
  for (size_t arrived = 0; arrived < 1'000'000; arrived += read.size) {
    ASSERT_OK(reader.Advance());
    ASSERT_OK(reader.Next(read));
    ASSERT_LE(message.WireBytes().Size(), 2 * arrived + 65'536);
  }
  EXPECT_FALSE(reader.HasMessage());
}

TEST(Handshake, EndsWhenVersionZeroIsRefusedToo) {
  const std::string refusal = "\2\0\x8D\x01\x01\xE0"s;
  KivFmwCommClientHandshake client;
  KivBasMemoryStream output;
  bool produced = false;
  ASSERT_OK(client.Start(output));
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
  EXPECT_EQ(dump(KivFmwCommXK1Key()), L"> XK1Key, length=100.");
}

}  // namespace
