#include <openssl/evp.h>

#include <string>

#include "base/streams/memory_stream.h"
#include "base/streams/seekable_stream_ref.h"
#include "formats/trust/openssl_library.h"
#include "formats/trust/pe/image.h"
#include "formats/trust/pe/version_resource.h"
#include "formats/trust/ranged_digest.h"
#include "tests/support/results.h"

namespace {

const KivFmwOpenSslLibrary openssl;

struct SmallImage {
  SmallImage() {
    dos.e_magic = IMAGE_DOS_SIGNATURE;
    dos.e_lfanew = sizeof(dos);
    nt.Signature = IMAGE_NT_SIGNATURE;
    nt.FileHeader.NumberOfSections = 1;
    nt.FileHeader.SizeOfOptionalHeader = sizeof(nt.OptionalHeader);
    nt.OptionalHeader.Magic = IMAGE_NT_OPTIONAL_HDR32_MAGIC;
    nt.OptionalHeader.ImageBase = 0x400000;
    nt.OptionalHeader.BaseOfData = 0x2000;
    nt.OptionalHeader.FileAlignment = 0x100;
    nt.OptionalHeader.SectionAlignment = 0x1000;
    nt.OptionalHeader.SizeOfHeaders = 0x200;
    section.VirtualAddress = 0x2000;
    section.PointerToRawData = 0x3FF;
    section.SizeOfRawData = 0x10;
  }

  IMAGE_DOS_HEADER dos{};
  IMAGE_NT_HEADERS32 nt{};
  IMAGE_SECTION_HEADER section{};
};

TEST(PeImage, FollowsTheAlignmentRulesOfTheLoader) {
  const SmallImage file;
  KivBasMemoryStream stream(KivBasBytesOfValue(file));
  KivFmwPeImage image(stream);
  bool is_pe = false;
  ASSERT_OK(image.Load(is_pe));
  ASSERT_TRUE(is_pe);
  EXPECT_EQ(static_cast<uint32_t>(image.adjustments()), 0x3Du);
  EXPECT_EQ(image.header().FileAlignment, 512u);
  EXPECT_EQ(image.stored_header().FileAlignment, 0x100u);
  EXPECT_EQ(image.header().ImageBase, 0x400000u);
  EXPECT_EQ(image.header().base_of_data, 0x2000u);

  uint64_t offset = 0;
  bool inside = false;
  for (const auto& [rva, expected_offset, expected_inside] :
       {std::tuple(0x23FFu, 0x5FFu, true), {0x2400, 0x600, false}, {0xFFF, 0xFFF, true}}) {
    ASSERT_OK(image.RvaToFileOffset(rva, offset, inside));
    EXPECT_EQ(offset, expected_offset);
    EXPECT_EQ(inside, expected_inside) << rva;
  }
  for (const uint32_t rva : {0x1000, 0x3000})
    EXPECT_EQ(image.RvaToFileOffset(rva, offset, inside), FMW_W_MALFORMED_FILE);
}

TEST(PeImage, NeedsItsHeadersUpToTheChecksum) {
  SmallImage file;
  file.nt.FileHeader.NumberOfSections = 0;
  for (const size_t size : {91, 92}) {
    KivBasMemoryStream stream(KivBasBytesOfValue(file).Left(sizeof(file.dos) + size));
    bool is_pe = false;
    EXPECT_OK(KivFmwPeImage(stream).Load(is_pe));
    EXPECT_EQ(is_pe, size == 92);
  }
}

TEST(VersionBlocks, AreFoundAlongAPath) {
  const uint16_t blocks[] = {44, 1, 1, 'A', 0,   0, 'x', 0,  // A text value, and two children.
                             12, 0, 0, 'B', 0,   0,          //
                             16, 2, 0, 'C', 'c', 0, 7,   0};
  KivBasByteView value;
  ASSERT_OK(KivFmwFindVersionBlock(KivBasBytesOfValue(blocks), "a/CC", value));
  EXPECT_TRUE(value == KivBasBytesOfValue(uint16_t{7}));
  EXPECT_EQ(KivFmwFindVersionBlock(KivBasBytesOfValue(blocks), "a/C", value), BAS_E_NOT_FOUND);
}

TEST(MappedView, MovesOnlyWhenTheBytesAskedForLieOutsideIt) {
  const std::string bytes(50, 'x');
  KivBasMemoryStream memory(KivBasBytesOf(bytes));
  KivBasSeekableStreamRef file(memory);
  KivFmwMappedView view(file);
  EXPECT_EQ(view.Map(50, 1), BAS_E_END_OF_DATA);
  ASSERT_OK(view.Map(10, 100));
  EXPECT_EQ(view.available(), 40u);
  const uint8_t* const start = view.data();
  ASSERT_OK(view.Map(20, 5));
  EXPECT_EQ(view.data(), start + 10);
  EXPECT_EQ(view.available(), 30u);

  ASSERT_OK(view.Map(0, 16));
  ASSERT_OK(view.MapNext(16));
  EXPECT_EQ(view.offset(), 16u);
  EXPECT_EQ(KivFmwMappedView().Map(0, 1), BAS_E_INVALIDARG);
}

TEST(RangedDigest, LeavesOutItsRangesWhateverTheWindow) {
  KivBasMemoryStream memory(KivBasBytesOf("0123456789abcdef"));
  KivBasSeekableStreamRef file(memory);
  KivFmwDigestValue expected;
  ASSERT_OK(KivFmwDigest::Of(EVP_sha256(), KivBasBytesOf("01789abcd"), expected));
  for (const uint64_t window : {0ull, 3ull, 1ull << 32}) {
    KivFmwMappedView view(file);
    KivFmwRangedDigest ranges(view, window);
    for (const auto& [offset, size] : {std::pair(14, 2), {2, 5}, {3, 1}, {9, 0}})
      ASSERT_OK(ranges.Exclude(offset, size));
    KivFmwDigest digest;
    KivFmwDigestValue value;
    ASSERT_OK(digest.Init(EVP_sha256()));
    ASSERT_OK(ranges.Run(16, digest));
    ASSERT_OK(digest.Final(value));
    EXPECT_TRUE(value.Bytes() == expected.Bytes()) << window;

    ASSERT_OK(digest.Init(EVP_sha256()));
    EXPECT_EQ(ranges.Run(15, digest), BAS_E_END_OF_DATA);
    EXPECT_EQ(ranges.Run(17, digest), BAS_E_END_OF_DATA);
  }
}

}  // namespace
