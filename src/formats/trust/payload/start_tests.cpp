/*
 * Recognises formats at the start of a region, by anything from two fixed bytes to a checksum over
 * a whole tar block. The scanner goes through kTests in order and follows on_hit when a test
 * matches. The tests keep no state of their own and read through the site.
 */
#include "formats/trust/payload/start_tests.h"

#include <numeric>

namespace {

using Site = KivFmwPayloadSite;
using enum KivFmwStartTest::OnHit;

// Octal digits between optional white space, up to a NUL or the end of the field.
std::optional<uint32_t> ParseOctalField(KivBasByteView field) {
  const KivBasStringViewA text = field.AsText();
  const KivBasStringViewA space = " \t\n\v\f\r";
  // "012345", a NUL and a space give 5349. An empty field gives 0, and the eight digits a checksum
  // field can hold stay within 24 bits.
  uint32_t value = 0;
  for (const char digit : text.Left(text.FindChar('\0')).TrimmedLeft(space).TrimmedRight(space)) {
    if (digit < '0' || digit > '7') return std::nullopt;
    value = value * 8 + (digit - '0');
  }
  return value;
}

bool IsTarHeader(const Site& site) {
  constexpr uint32_t kBlockSize = 512;
  constexpr size_t kChecksumOffset = 148;
  constexpr size_t kChecksumSize = 8;
  const KivBasByteView block = site.Bytes(0, kBlockSize);
  if (block.IsEmpty()) return false;
  const KivBasByteView field = block.Mid(kChecksumOffset, kChecksumSize);
  const auto sum = [](KivBasByteView bytes) { return std::accumulate(bytes.begin(), bytes.end(), uint32_t{0}); };
  // A tar checksum counts its own eight bytes as spaces, 8 * 32 = 256. So a block of zeros is
  // turned down: its field reads 0, but the sum is 256.
  return ParseOctalField(field) == sum(block) - sum(field) + kChecksumSize * ' ';
}

bool IsXar(const Site& site) {
  struct Header {
    char magic[4];
    uint16_t size;
    uint16_t version;
    uint64_t packed_contents_size;
    uint64_t contents_size;
  };
  constexpr uint16_t kSizeLimit = 48;
  constexpr uint16_t kVersionLimit = 10;
  const auto header = site.Read<Header>(0);
  // The fields are big-endian: a size of 28 is stored as 00 1C, reads as 0x1C00 and is swapped
  // back.
  return site.Has(0, "xar!") && header && __builtin_bswap16(header->size) < kSizeLimit &&
         __builtin_bswap16(header->version) < kVersionLimit &&
         __builtin_bswap64(header->packed_contents_size) < __builtin_bswap64(header->contents_size);
}

bool IsLha(const Site& site) {
  constexpr int kMethodOffset = 2;
  constexpr int kLevelOffset = 20;
  constexpr uint8_t kLevelWithWideSize = 2;
  if (!site.HasAny(kMethodOffset, {"-lh0-", "-lh1-", "-lh2-", "-lh3-", "-lh4-", "-lh5-", "-lh6-", "-lh7-", "-lh8-",
                                   "-lhd-", "-lz4-", "-lz5-", "-lzs-"}))
    return false;
  const auto level = site.Read<uint8_t>(kLevelOffset);
  const auto size = site.Read<uint16_t>(0);
  if (!level || !size || *level > kLevelWithWideSize) return false;
  // Levels 0 and 1 keep the size in one byte, level 2 in two. With 25 A0 at the start, level 1
  // looks for a byte at offset 37, level 2 at 0xA025.
  return site.IsReadable(*level == kLevelWithWideSize ? *size : static_cast<uint8_t>(*size), 1);
}

bool IsDeflatedDiskImage(const Site& site) {
  return site.HasAny(0, {"\x78\x01\x73\x0D", "\x78\xDA\x73\x0D", "\x78\x01\x83\x60", "\x78\x01\xED\xD4"});
}

bool IsBzip2DiskImage(const Site& site) {
  constexpr uint64_t kTrailerSize = 512;
  return site.position() == 0 && site.Has(0, "BZ") && site.FileSize() > kTrailerSize &&
         site.Has(static_cast<int64_t>(site.FileSize() - kTrailerSize), "koly");
}

// Order matters: "BZ" is reported as bzip2 first, and the next Scan goes on with the later tests,
// which may report the same place as a disk image. A kFinishScan hit drops the whole region, so
// its type is not reported.
constexpr KivFmwStartTest kTests[] = {
    {IsTarHeader, kPayloadTar},
    {[](const Site& site) { return site.Has(0, "BZ"); }, kPayloadBzip2},
    {[](const Site& site) { return site.Has(0, "\x1F\x8B\x08"); }, kPayloadGzip},
    {[](const Site& site) { return site.Has(0, "ITSF"); }, kPayloadHtmlHelp},
    {[](const Site& site) { return site.Has(0, "rDlP"); }, kPayloadRdlp},
    {[](const Site& site) {
       return site.HasAny(0, {"& ", " *", "&*"});
     },
     kPayloadAmpersandMarked},
    {[](const Site& site) { return site.Has(0, "FRSXXBLO"); }, kPayloadNone, kFinishScan},
    {[](const Site& site) {
       // Binary cpio starts with octal 070707, which is 0x71C7, here low byte first. The ASCII
       // variants share their first five digits.
       return site.HasAny(0, {"\xC7\x71", "07070"});
     },
     kPayloadCpio},
    {[](const Site& site) { return site.Has(0, "!<arch>\n"); }, kPayloadAr, kReportUnlessOutdone},
    {IsXar, kPayloadXar, kReportUnlessOutdone},
    {[](const Site& site) { return site.Has(0, "ISc("); }, kPayloadInstallShield, kReportUnlessOutdone},
    {IsLha, kPayloadLha},
    {IsDeflatedDiskImage, kPayloadAppleDiskImage},
    {IsBzip2DiskImage, kPayloadAppleDiskImage},
};

}  // namespace

std::span<const KivFmwStartTest> KivFmwStartTests() { return kTests; }
