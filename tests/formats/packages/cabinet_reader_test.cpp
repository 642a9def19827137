#include "formats/packages/cabinet_reader.h"

#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/streams/memory_stream.h"
#include "tests/support/results.h"

namespace {

const KivNamedLogger kNoLogger;

struct Member {
  std::string name;
  std::string content;
  int64_t at = -1;  // Where in the folder its content stands, when it is not the next part of the data.
};

template <typename Value>
void Put(std::string& bytes, Value value) {
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The fixed header of a single cabinet, and its reserve sizes when it has them.
std::string Header(uint16_t folder_count, uint16_t file_count, uint32_t size, bool with_reserve = false,
                   uint16_t set_id = 0) {
  const uint32_t header_size = with_reserve ? 40 : 36;
  std::string header = "MSCF";
  for (uint32_t field : {0u, size, 0u, header_size + 8u * folder_count, 0u}) Put(header, field);
  Put<uint16_t>(header, 0x0103);
  Put<uint16_t>(header, folder_count);
  Put<uint16_t>(header, file_count);
  Put<uint16_t>(header, with_reserve ? kCabinetHasReserve : 0);
  Put<uint16_t>(header, set_id);
  Put<uint16_t>(header, 0);
  if (with_reserve) Put<uint32_t>(header, 0);
  return header;
}

// One folder, stored, in blocks of `block_size`. With a header reserve the tables start at offset 40, not 36.
std::string Cabinet(const std::vector<Member>& members, uint16_t block_size, bool with_reserve = false,
                    uint16_t compression = 0, uint16_t set_id = 0) {
  std::string table;
  std::string data;
  for (const Member& member : members) {
    Put<uint32_t>(table, member.content.size());
    Put<uint32_t>(table, member.at < 0 ? data.size() : member.at);
    Put<uint16_t>(table, 0);
    Put<uint32_t>(table, 0);
    Put<uint16_t>(table, 0);
    table += member.name + '\0';
    if (member.at < 0) data += member.content;
  }
  const uint32_t header_size = with_reserve ? 40 : 36;
  const uint32_t blocks_at = header_size + 8 + table.size();
  std::string blocks;
  uint16_t block_count = 0;
  for (size_t at = 0; at < data.size(); at += block_size, ++block_count) {
    const std::string piece = data.substr(at, block_size);
    Put<uint32_t>(blocks, 0xDEADBEEF);  // A checksum that nobody checks.
    Put<uint16_t>(blocks, piece.size());
    Put<uint16_t>(blocks, piece.size());
    blocks += piece;
  }

  std::string cabinet = Header(1, members.size(), blocks_at + blocks.size(), with_reserve, set_id);
  Put<uint32_t>(cabinet, blocks_at);
  Put<uint16_t>(cabinet, block_count);
  Put<uint16_t>(cabinet, compression);
  return cabinet + table + blocks;
}

// Folders of one member each, which holds all of the folder's one block; with `shared` every folder's block is the
// first one's.
std::string Folders(const std::vector<std::string>& contents, bool shared) {
  std::string table;
  for (size_t i = 0; i < contents.size(); ++i) {
    Put<uint32_t>(table, contents[i].size());
    Put<uint32_t>(table, 0);
    Put<uint16_t>(table, i);
    Put<uint32_t>(table, 0);
    Put<uint16_t>(table, 0);
    table += std::string(1, char('a' + i)) + '\0';
  }
  const uint32_t blocks_at = 36 + 8 * contents.size() + table.size();
  std::string folders;
  std::string blocks;
  for (const std::string& content : contents) {
    Put<uint32_t>(folders, blocks_at + (shared ? 0 : blocks.size()));
    Put<uint16_t>(folders, 1);
    Put<uint16_t>(folders, 0);
    Put<uint32_t>(blocks, 0);
    Put<uint16_t>(blocks, content.size());
    Put<uint16_t>(blocks, content.size());
    blocks += content;
  }
  return Header(contents.size(), contents.size(), blocks_at + blocks.size()) + folders + table + blocks;
}

KivBasResult Open(KivCabinetReader& reader, const std::string& bytes, KivCheckSetId check = KivCheckSetId::kNo) {
  KivBasSharedPtr<KivBasMemoryStream> stream;
  KIV_TRY(stream.MakeShared());
  KIV_TRY(stream->Write(bytes.data(), bytes.size()));
  return reader.OpenStream(std::move(stream), check);
}

std::string Text(const KivBasByteVector& bytes) { return {reinterpret_cast<const char*>(bytes.Data()), bytes.Size()}; }

TEST(CabinetReader, ReadsMembersAcrossBlocksBehindAReserve) {
  const std::string content = "0123456789abcdefghij";
  for (const bool with_reserve : {false, true}) {
    KivCabinetReader reader(kNoLogger);
    ASSERT_OK(Open(reader, Cabinet({{"lead", "xyz"}, {"info", content}, {"INFO", "other"}}, 8, with_reserve)));
    KivBasByteVector bytes;
    ASSERT_OK(reader.ExtractToVector(L"Info", bytes));
    EXPECT_EQ(Text(bytes), content) << with_reserve;
    ASSERT_OK(reader.ExtractRangeToVector(L"info", bytes, 6, 9));
    EXPECT_EQ(Text(bytes), content.substr(6, 9)) << with_reserve;
  }
}

// Only the first member of a name can be read, so whoever reads each name once needs only those.
TEST(CabinetReader, ListsEachNameOnceWhenAsked) {
  KivCabinetReader reader(kNoLogger);
  ASSERT_OK(Open(reader, Cabinet({{"a", "1"}, {"b", "2"}, {"A", "3"}, {"c", "4"}, {"B", "5"}, {"a", "6"}}, 8)));
  KivBasStringVector names;
  ASSERT_OK(reader.GetFileNames(names, KivCabinetNames::kFirstOfEach));
  ASSERT_EQ(names.Size(), 3u);
  EXPECT_EQ(names[0], L"a");
  EXPECT_EQ(names[1], L"b");
  EXPECT_EQ(names[2], L"c");
  names.Clear();
  ASSERT_OK(reader.GetFileNames(names));
  EXPECT_EQ(names.Size(), 6u);
}

// The format holds no longer name than 255 bytes; a longer one would be read, and held, as long as the cabinet is.
TEST(CabinetReader, TakesNamesUpToTheLongestThatTheFormatHolds) {
  KivCabinetReader reader(kNoLogger);
  const std::string longest(255, 'n');
  ASSERT_OK(Open(reader, Cabinet({{longest, "a"}, {"b", "b"}}, 8)));
  KivBasByteVector bytes;
  ASSERT_OK(reader.ExtractToVector(L"b", bytes));
  EXPECT_EQ(Text(bytes), "b");
  EXPECT_TRUE(reader.HasFile(std::wstring(longest.begin(), longest.end()).c_str()));
  EXPECT_EQ(Open(reader, Cabinet({{longest + "n", "a"}, {"b", "b"}}, 8)), BAS_E_INVALID_DATA);
}

TEST(CabinetReader, ChecksTheCallersBufferAndRanges) {
  KivCabinetReader reader(kNoLogger);
  ASSERT_OK(Open(reader, Cabinet({{"a", "abcd"}, {"empty", ""}}, 3)));
  char buffer[8] = {};
  uint32_t size = 0;
  EXPECT_EQ(reader.ExtractToBuffer(L"a", buffer, 3, &size), BAS_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(reader.ExtractToBuffer(L"empty", nullptr, 0, &size), BAS_E_INVALIDARG);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(reader.ExtractToBuffer(L"b", buffer, sizeof buffer), BAS_E_FILE_NOT_FOUND);
  ASSERT_OK(reader.ExtractToBuffer(L"a", buffer, sizeof buffer, &size));
  EXPECT_EQ(std::string_view(buffer, size), "abcd");

  KivBasMemoryStream sink;
  EXPECT_OK(reader.ExtractRangeToStream(L"a", sink, 4, 0));
  EXPECT_EQ(reader.ExtractRangeToStream(L"a", sink, 4, 1), BAS_E_END_OF_DATA);
  EXPECT_EQ(reader.ExtractRangeToBuffer(L"a", buffer, 1, 0, 2), BAS_E_BUFFER_TOO_SMALL);
  KivBasByteVector bytes;
  EXPECT_OK(reader.ExtractToVector(L"empty", bytes));
  EXPECT_TRUE(bytes.IsEmpty());
}

// Else a small cabinet could stand for any amount of data, each member read again in another's bytes.
TEST(CabinetReader, RefusesMembersThatShareBytesOrPassTheirFolder) {
  const std::vector<std::pair<std::vector<Member>, KivBasResult>> cases = {
      {{{"a", "abcdef"}, {"b", "cd", 2}}, BAS_E_INVALID_DATA},
      {{{"b", "cd", 2}, {"a", "abcd"}}, BAS_E_INVALID_DATA},
      {{{"a", "abc"}, {"b", "abc", 0}}, BAS_E_INVALID_DATA},
      {{{"a", "abc"}, {"b", "x", 3}}, BAS_E_END_OF_DATA},
      {{{"a", "abc"}, {"b", "", 1}, {"c", "", 3}}, BAS_OK},
      {{{"a", "ab"}, {"b", "c"}, {"c", "a", 0}, {"d", "b", 1}}, BAS_E_INVALID_DATA},
  };
  for (const auto& [members, verdict] : cases) {
    KivCabinetReader reader(kNoLogger);
    EXPECT_EQ(Open(reader, Cabinet(members, 2)), verdict) << members.size() << members.back().name;
    EXPECT_EQ(reader.HasFile(L"a"), Succeeded(verdict));
  }
}

// Two folders over the same bytes would let each member of one read again what a member of the other holds.
TEST(CabinetReader, RefusesFoldersThatShareBytes) {
  for (const bool shared : {false, true}) {
    KivCabinetReader reader(kNoLogger);
    EXPECT_EQ(Open(reader, Folders({"abc", "abc", "abc"}, shared)), shared ? BAS_E_INVALID_DATA : BAS_OK) << shared;
  }
  KivCabinetReader reader(kNoLogger);
  ASSERT_OK(Open(reader, Folders({"abc", "de", "f"}, false)));
  KivBasByteVector bytes;
  for (const auto& [name, content] : {std::pair(L"a", "abc"), std::pair(L"b", "de"), std::pair(L"c", "f")}) {
    ASSERT_OK(reader.ExtractToVector(name, bytes));
    EXPECT_EQ(Text(bytes), content);
  }
}

TEST(CabinetReader, RefusesCompressedFoldersAndForeignSetsWhenAsked) {
  KivCabinetReader reader(kNoLogger);
  for (const uint16_t compression : {1, 3})
    EXPECT_EQ(Open(reader, Cabinet({{"a", "x"}}, 8, false, compression)), BAS_E_NOT_SUPPORTED) << compression;
  const std::string foreign = Cabinet({{"a", "x"}}, 8, false, 0, 0x1234);
  EXPECT_OK(Open(reader, foreign));
  EXPECT_EQ(Open(reader, foreign, KivCheckSetId::kYes), KivBasResult{0xE001F901});
  EXPECT_OK(Open(reader, Cabinet({{"a", "x"}}, 8, false, 0, 0x494B), KivCheckSetId::kYes));
}

}  // namespace
