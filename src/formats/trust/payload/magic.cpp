/*
 * Names the format whose signature begins at a given place in a file. KivFmwMatchMagic first tries
 * ARJ and RAR, whose tests compute with the word and do not depend on kStartsAMagic. That table
 * then turns down a word by its first byte before kMagics is searched. An entry must match in its
 * word, in its full bytes and, where it has one, in its confirming function, which reads fields
 * around the signature through the site.
 */
#include "formats/trust/payload/magic.h"

#include <array>

#include "base/hash/crc32.h"
#include "formats/cabinet_header.h"

namespace {

using namespace std::string_view_literals;
using Site = KivFmwPayloadSite;

// Needs at least four bytes. The first ends up lowest, as in a little-endian read: "PK\x03\x04"
// gives 0x04034B50. Without the cast, a byte such as 0xEF could be sign-extended and set all the
// higher bits.
constexpr uint32_t WordOf(std::string_view bytes) {
  uint32_t word = 0;
  for (size_t i = sizeof(word); i-- > 0;) word = word << 8 | static_cast<uint8_t>(bytes[i]);
  return word;
}

bool HasZipMethod(const Site& site) {
  constexpr int kMethodOffset = 8;
  return site.IsBetween<uint16_t>(kMethodOffset, 0, 18) || site.IsBetween<uint16_t>(kMethodOffset, 96, 99);
}

bool IsSymbian(const Site& site) {
  return site.IsAtRegionOffset(8) && site.HasAny(-4, {"\x6D\x00\x00\x10"sv, "\x12\x3A\x00\x10"sv});
}

bool IsAce(const Site& site) {
  constexpr int kCrcOffset = -7;
  constexpr int kSizeOffset = -5;
  constexpr int kTypeOffset = -3;
  constexpr uint16_t kSizeLimit = 2333;
  const auto crc = site.Read<uint16_t>(kCrcOffset);
  const auto size = site.Read<uint16_t>(kSizeOffset);
  if (!crc || !size || *size >= kSizeLimit || site.Read<uint8_t>(kTypeOffset) != 0) return false;
  // The signature lies seven bytes into the header. The checksum covers *size bytes from the type
  // on and is compared with the low half of the inverted CRC-32.
  const KivBasByteView header = site.Bytes(kTypeOffset, *size);
  return header.Size() == *size && *crc == static_cast<uint16_t>(~BasCrc32Of(header));
}

// Steps over a cabinet's name and its disk's.
bool SkipNamePair(const Site& site, int64_t& offset) {
  constexpr int64_t kMaxPairSize = 512;
  int names = 2;
  // Both names share the 512 bytes. For "a.cab" and "Disk 1" the offset moves on by 6 + 7 = 13,
  // past the second NUL, to where the next field starts.
  for (const int64_t end = offset + kMaxPairSize; names > 0 && offset < end; ++offset) {
    const auto character = site.Read<char>(offset);
    if (!character) return false;
    if (*character == '\0') --names;
  }
  return names == 0;
}

bool IsCabinet(const Site& site) {
  struct Folder {
    uint32_t data_offset;
    uint16_t block_count;
    uint16_t compression;
  };
  constexpr uint16_t kCompressionTypeBits = 0x000F;
  constexpr uint16_t kLastCompressionType = 3;
  constexpr uint32_t kLeastEntrySize = 16;

  const auto header = site.Read<KivCabinetFixedHeader>(0);
  if (!header || header->version != KivCabinetFixedHeader::kVersion || header->folder_count == 0 ||
      header->file_count == 0 || header->files_offset < sizeof(*header))
    return false;
  // The optional fields come in this order and push the first folder record further back, so
  // leaving one out would make the folder be read from the wrong place.
  int64_t offset = sizeof(*header);
  if (header->flags & kCabinetHasReserve) {
    const auto sizes = site.Read<KivCabinetReserveSizes>(offset);
    if (!sizes) return false;
    offset += sizeof(*sizes) + sizes->header;
  }
  if ((header->flags & kCabinetHasPrevious) && !SkipNamePair(site, offset)) return false;
  if ((header->flags & kCabinetHasNext) && !SkipNamePair(site, offset)) return false;
  const auto folder = site.Read<Folder>(offset);
  // The low four bits hold the method and the others its settings: 0x1503 gives 3 and passes.
  return folder && (folder->compression & kCompressionTypeBits) <= kLastCompressionType &&
         site.IsReadable(header->files_offset, kLeastEntrySize) &&
         site.IsReadable(folder->data_offset, kLeastEntrySize);
}

bool IsUstar(const Site& site) { return site.IsAtRegionOffset(257) && site.HasAny(0, {"ustar\0"sv, "ustar  \0"sv}); }
bool IsNsis(const Site& site) { return site.IsAtRegionOffset(4) && site.IsBetween<uint32_t>(-4, 0, 15); }

struct Magic {
  constexpr Magic(std::string_view bytes, KivFmwPayloadType type, bool (*confirms)(const Site&) = nullptr)
      : word(WordOf(bytes)), bytes(bytes), type(type), confirms(confirms) {}

  uint32_t word;
  std::string_view bytes;
  KivFmwPayloadType type;
  bool (*confirms)(const Site&);
};

// Strings with a NUL inside need the sv suffix. Without it the 7z signature would lose its last
// byte and the Symbian one would shrink to two bytes.
constexpr Magic kMagics[] = {
    {"PK\x03\x04", kPayloadZip, HasZipMethod},
    {"\x19\x04\x00\x10"sv, kPayloadSymbian, IsSymbian},
    {"KGB2", kPayloadKgb, [](const Site& site) { return site.IsBetween<uint8_t>(4, 0, 1); }},
    {"KGB_arch", kPayloadKgb},
    {"**ACE**", kPayloadAce, IsAce},
    {"SZDD\x88\xF0\x27\x33", kPayloadDosCompress},
    {"MSCF", kPayloadCabinet, IsCabinet},
    {"%PDF-", kPayloadPdf},
    {";!@Install@!UTF-8", kPayloadSevenZipSfxConfig},
    {"\xA3\x48\x4B\xBE\x98\x6C\x4A\xA9\x99\x4C\x53\x0A\x86\xD6\x48\x7D", kPayloadAutoIt,
     [](const Site& site) {
       return site.HasAny(20, {"EA05", "EA06"});
     }},
    {"\x59\x86\x88\x51\x57\x43\x37\x14\x61\x49\x34\x42\x63\x78\x86\x68\x41\x55\x33\x21", kPayloadOldAutoIt},
    {"\xAE\x01NanoZip", kPayloadNanoZip},
    {"usta", kPayloadTar, IsUstar},
    {"StuffIt!", kPayloadStuffIt},
    {"Smart Install Maker", kPayloadSmartInstallMaker},
    {"Initializing Wise Installation Wizard", kPayloadWise},
    {"InstallShield", kPayloadInstallShield, [](const Site& site) { return site.Has(15, "\0\0\0\0\0\0\0\0\0"sv); }},
    {"-sqx-", kPayloadSqx},
    {"7z\xBC\xAF\x27\x1C\0"sv, kPayloadSevenZip},
    {"\xEF\xBE\xAD\xDENullsoftInst", kPayloadNsis, IsNsis},
};

constexpr auto kStartsAMagic = [] {
  std::array<bool, 256> starts{};
  for (const Magic& magic : kMagics) starts[static_cast<uint8_t>(magic.word)] = true;
  return starts;
}();

bool IsArj(uint32_t word, const Site& site) {
  constexpr uint16_t kMarker = 0xEA60;
  constexpr uint32_t kLeastHeaderSize = 31;
  constexpr uint32_t kMostHeaderSize = 2599;
  // The bytes 60 EA 22 00 make the word 0x0022EA60: marker 0xEA60, size 34. The header then lies
  // at offsets 4 to 37 and its CRC-32 at 38.
  const uint32_t size = word >> 16;
  if (static_cast<uint16_t>(word) != kMarker || size < kLeastHeaderSize || size > kMostHeaderSize) return false;
  const auto crc = site.Read<uint32_t>(sizeof(word) + size);
  return crc && *crc == BasCrc32Of(site.Bytes(sizeof(word), size));
}

// One byte of the marker may be off: changing it is a cheap way to hide an archive.
bool IsRar(uint32_t word, const Site& site) {
  constexpr int kBlockTypeOffset = 9;
  const uint32_t difference = word ^ WordOf("Rar!");
  // Each mask leaves out one byte, so a test holds if the difference stays within that byte.
  // "Rbr!" differs from "Rar!" by 0x00000300 and passes the second test.
  const bool is_near = (difference & ~0xFFu) == 0 || (difference & ~0xFF00u) == 0 || (difference & ~0xFF0000u) == 0 ||
                       (difference & ~0xFF000000u) == 0;
  return is_near && site.Has(sizeof(word), "\x1A\x07\x00"sv) && site.IsBetween<uint8_t>(kBlockTypeOffset, 0x72, 0x7B);
}

}  // namespace

KivFmwPayloadType KivFmwMatchMagic(uint32_t word, const Site& site) {
  if (IsArj(word, site)) return kPayloadArj;
  if (IsRar(word, site)) return kPayloadRar;
  if (!kStartsAMagic[static_cast<uint8_t>(word)]) return kPayloadNone;
  for (const Magic& magic : kMagics) {
    // The integer comparison comes first and spares the reads that Has and confirms make.
    if (magic.word == word && site.Has(0, magic.bytes) && (!magic.confirms || magic.confirms(site))) return magic.type;
  }
  return kPayloadNone;
}
