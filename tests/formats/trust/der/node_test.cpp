#include "formats/trust/der/node.h"

#include <string>

#include "base/streams/seekable_stream_ref.h"
#include "formats/trust/der/primitives.h"
#include "formats/trust/der/source.h"
#include "formats/trust/der/times.h"
#include "tests/support/results.h"
#include "tests/support/streams.h"

namespace {

using namespace std::string_literals;

std::string Element(uint8_t key, const std::string& content) {
  const size_t size = content.size();
  const std::string length =
      size < 0x80 ? std::string(1, char(size)) : std::string{'\x83', char(size >> 16), char(size >> 8), char(size)};
  return char(key) + length + content;
}

// A top node over bytes that are read as a file would be.
template <typename Node = KivFmwAsn1Node>
struct Tree {
  explicit Tree(std::string der, const KivFmwAsn1Class& node_class = Node::kClass)
      : bytes(std::move(der)), top(node_class, file, 0), parsed(top.ParseAtView()) {}

  std::string bytes;
  KivBasMemoryStream memory{bytes};
  KivBasSeekableStreamRef file{memory};
  Node top;
  KivBasResult parsed;
};

constexpr KivFmwAsn1Class kInMemory{.keeps_own_copy = true};

TEST(DerHeader, DecodesEveryFormAndRefusesWhatDoesNotFit) {
  const struct {
    std::string bytes;
    KivBasResult result;
    uint64_t key = 0;
    uint64_t length = 0;
  } cases[] = {
      {"\x30\x7F", BAS_OK, 0x30, 0x7F},
      {"\xA0\x82\x01\x02", BAS_OK, 0xA0, 0x102},
      {"\x04\x89\0\0\0\0\0\0\0\x01\x05"s, BAS_OK, 0x04, 0x105},
      {"\x5F\x81\x30\x02", BAS_OK, 0x5F000000000000B0, 2},
      {"\x1F\x80\x80\x80\x80\x80\x80\x80\x01\x03", BAS_OK, 0x1F00000000000001, 3},
      {"\x1F\x80\x80\x80\x80\x80\x80\x80\x80\x01\x03", FMW_W_UNSUPPORTED_DER},
      {"\x04\x8A", FMW_W_UNSUPPORTED_DER},
      {"\x04\x89\x01\0\0\0\0\0\0\0\x05"s, FMW_W_UNSUPPORTED_DER},
      // With its ten header octets this element would be 0 long, and be its own successor for ever.
      {"\x04\x88\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xF6", FMW_W_UNSUPPORTED_DER},
      {"", BAS_E_INVALIDARG},
  };
  for (const auto& [bytes, result, key, length] : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    KivFmwAsn1Header header;
    uint32_t needed = 0;
    EXPECT_EQ(KivFmwAsn1DecodeHeader(bytes, header, needed), result);
    if (Failed(result)) continue;
    EXPECT_EQ(header.key, key);
    EXPECT_EQ(header.content_length, length);
    EXPECT_EQ(header.HeaderLength(), bytes.size());
  }
}

TEST(DerNode, RefusesWhatTheSourceDoesNotHold) {
  EXPECT_EQ(Tree("\x30\x83\x01").parsed, BAS_E_END_OF_DATA);
  EXPECT_EQ(Tree("\x30\x03\x05\x00"s).parsed, BAS_E_INVALID_DATA);
  EXPECT_EQ(Tree("\x30\x85\x01\0\0\0\0"s).parsed, BAS_E_INVALID_DATA);

  Tree indefinite("\x30\x80\0\0"s);
  EXPECT_EQ(indefinite.parsed, FMW_W_UNSUPPORTED_DER);
  EXPECT_EQ(indefinite.top.ParseAllChildren(), BAS_E_NOT_INITIALIZED);
}

TEST(DerNode, WalksItsChildrenAndKeepsThem) {
  Tree tree(Element(0x30, Element(0x02, "a") + Element(0x04, "bc")) + "beyond");
  const KivFmwAsn1ChildEntry* first = nullptr;
  ASSERT_OK(tree.top.FirstChild(first));
  const KivFmwAsn1ChildEntry* entry = first;
  ASSERT_OK(tree.top.NextChild(entry));
  EXPECT_EQ(entry->offset, 5u);
  EXPECT_EQ(entry->node->GetKey(), 0x04u);
  EXPECT_EQ(tree.top.NextChild(entry), BAS_E_NOT_FOUND);

  ASSERT_OK(tree.top.FirstChild(entry));
  EXPECT_EQ(entry, first);
  EXPECT_EQ(first->node->NextChild(entry), BAS_E_INVALIDARG);
  EXPECT_OK(first->node->FirstChild(entry));
  EXPECT_EQ(entry, nullptr);

  EXPECT_EQ(Tree("\x30\x03\x04\x02xy").top.ParseAllChildren(), BAS_E_INVALID_DATA);
}

TEST(DerNode, ReadsAHeaderAndAContentThatCrossTheWindow) {
  const std::string filler(KivFmwAsn1Source::kWindowSize - 12, 'x');
  const std::string content = std::string(2 * KivFmwAsn1Source::kWindowSize, 'y') + "end";
  for (const KivFmwAsn1Class& node_class : {KivFmwAsn1Node::kClass, kInMemory}) {
    Tree tree(Element(0x30, Element(0x04, filler) + Element(0x04, content)), node_class);
    KivFmwAsn1Node* child = nullptr;
    ASSERT_OK(tree.top.GetChild(1, child));
    KivBasMemoryStream copy;
    ASSERT_OK(KivFmwAsn1CopyContent(*child, copy));
    EXPECT_TRUE(ContentOf(copy) == content);
  }
}

TEST(DerSource, GrowsItsWindowOnlyAsFarAsTheSourceGoes) {
  constexpr uint32_t kWindow = KivFmwAsn1Source::kWindowSize;
  const std::string bytes(3 * kWindow, 'x');
  KivBasMemoryStream memory(KivBasBytesOf(bytes));
  KivBasSeekableStreamRef file(memory);
  KivFmwAsn1Source source(file);
  ASSERT_OK(source.MapAt(kWindow));
  EXPECT_EQ(source.window().Size(), kWindow);
  EXPECT_EQ(source.GrowView(kWindow), FMW_W_MALFORMED_SIGNATURE);
  ASSERT_OK(source.DoubleView());
  EXPECT_EQ(source.window().Size(), 2 * kWindow);
  EXPECT_EQ(source.DoubleView(), FMW_W_MALFORMED_SIGNATURE);
  EXPECT_EQ(source.GrowView(2 * kWindow + 1), BAS_E_END_OF_DATA);
  EXPECT_OK(source.MapRange(0, 3 * kWindow));
  EXPECT_EQ(source.MapRange(1, 3 * kWindow), BAS_E_INVALID_DATA);
}

TEST(DerNode, OnlyACopyIsInMemoryAndItOutlastsTheSource) {
  KivBasByteView bytes;
  EXPECT_EQ(Tree(Element(0x04, "abc")).top.GetContent(bytes), BAS_E_NOT_SUPPORTED);

  Tree tree(Element(0x30, Element(0x04, "abc") + Element(0x0C, "abc") + Element(0x04, "abd")), kInMemory);
  tree.memory.Reset();
  KivFmwAsn1Node* children[3] = {};
  for (uint32_t i = 0; i < 3; ++i) ASSERT_OK(tree.top.GetChild(i, children[i]));
  bool equal = false;
  EXPECT_OK(children[0]->EqualsNode(*children[1], equal));
  EXPECT_TRUE(equal);
  EXPECT_OK(children[0]->EqualsNode(*children[2], equal));
  EXPECT_FALSE(equal);
}

TEST(DerNode, CastsToItsOwnClassAndItsBase) {
  Tree<KivFmwAsn1SerialNumber> serial(Element(0x02, "a"));
  EXPECT_EQ(serial.top.As<KivFmwAsn1Integer>(), &serial.top);
  EXPECT_EQ(Tree<KivFmwAsn1Integer>(Element(0x02, "a")).top.As<KivFmwAsn1SerialNumber>(), nullptr);
  EXPECT_EQ(Tree<KivFmwAsn1Integer>(Element(0x04, "a")).parsed, FMW_W_MALFORMED_SIGNATURE);
}

TEST(DerTimes, UtcTime) {
  const struct {
    const char* text;
    KivBasResult result;
    uint64_t seconds = 0;
  } cases[] = {
      {"491231235959Z", BAS_OK, 2524607999},         {"700101020000+0130", BAS_OK, 1800},
      {"700101020000-0130", BAS_OK, 12600},          {"500101000000Z", BAS_E_TIME_BEFORE_1970},
      {"700101000000+0130", BAS_E_TIME_BEFORE_1970}, {"491231235959", BAS_E_INVALID_DATA},
      {"491231235959+01", BAS_E_INVALID_DATA},
  };
  for (const auto& [text, result, expected] : cases) {
    uint64_t seconds = 0;
    EXPECT_EQ(KivFmwAsn1ParseUtcTime(Tree(Element(0x17, text), kInMemory).top, seconds), result) << text;
    EXPECT_EQ(seconds, expected) << text;
  }
}

TEST(DerTimes, GeneralizedTime) {
  uint64_t time = 0;
  const auto read = [&](const char* text) {
    return Tree<KivFmwAsn1GeneralizedTime>(Element(0x18, text)).top.GetFileTime(time);
  };
  EXPECT_OK(read("19700101000001.75Z"));
  EXPECT_EQ(time, 116444736010000000u);
  EXPECT_EQ(read("19700101000001"), FMW_W_MALFORMED_SIGNATURE);
  EXPECT_EQ(read("1970010100000xZ"), BAS_E_INVALID_DATA);
  EXPECT_EQ(read("16001231000000Z"), BAS_E_TIME_BEFORE_1970);
}

}  // namespace
