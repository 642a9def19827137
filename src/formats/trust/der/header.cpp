#include "formats/trust/der/header.h"

#include "base/containers/byte_reader.h"
#include "formats/trust/results.h"

namespace {

constexpr uint8_t kClassBits = 0xC0;
constexpr uint8_t kConstructedBit = 0x20;
constexpr uint8_t kTagNumberBits = 0x1F;
constexpr uint8_t kMoreFollows = 0x80;
constexpr uint8_t kLowBits = 0x7F;
constexpr uint8_t kIndefiniteLength = 0x80;
constexpr uint32_t kMaxTagNumberOctets = 8;
constexpr uint32_t kMaxLongLengthOctets = 9;
constexpr int kTopByteShift = 56;

KivBasResult ReadOctet(KivBasByteReader& reader, uint8_t& octet, uint32_t& needed) {
  ++needed;
  return reader.Read(octet);
}

KivBasResult DecodeIdentifier(KivBasByteReader& reader, KivFmwAsn1Header& header, uint32_t& needed) {
  uint8_t first = 0;
  KIV_TRY(ReadOctet(reader, first, needed));
  header.key = first;
  header.tag_class = first & kClassBits;
  header.constructed = (first & kConstructedBit) != 0;
  header.tag_octets = 1;
  if ((first & kTagNumberBits) != kTagNumberBits) {
    header.tag_number = first & kTagNumberBits;
    return BAS_OK;
  }

  for (uint8_t octet = kMoreFollows; octet & kMoreFollows; ++header.tag_octets) {
    if (header.tag_octets > kMaxTagNumberOctets) return FMW_W_UNSUPPORTED_DER;
    KIV_TRY(ReadOctet(reader, octet, needed));
    header.tag_number = header.tag_number << 7 | (octet & kLowBits);
  }
  header.key = uint64_t{first} << kTopByteShift | header.tag_number;
  return BAS_OK;
}

KivBasResult DecodeLength(KivBasByteReader& reader, KivFmwAsn1Header& header, uint32_t& needed) {
  uint8_t first = 0;
  KIV_TRY(ReadOctet(reader, first, needed));
  header.length_octets = 1;
  header.indefinite = first == kIndefiniteLength;
  if (first <= kIndefiniteLength) {
    header.content_length = first & kLowBits;
    return BAS_OK;
  }

  const uint32_t count = first & kLowBits;
  if (count > kMaxLongLengthOctets) return FMW_W_UNSUPPORTED_DER;
  needed += count;
  KivBasByteView octets;
  KIV_TRY(reader.ReadBytes(count, octets));
  for (const uint8_t octet : octets) {
    if (header.content_length >> kTopByteShift != 0) return FMW_W_UNSUPPORTED_DER;
    header.content_length = header.content_length << 8 | octet;
  }
  header.length_octets += count;
  return header.content_length <= UINT64_MAX - header.HeaderLength() ? BAS_OK : FMW_W_UNSUPPORTED_DER;
}

}  // namespace

KivBasResult KivFmwAsn1DecodeHeader(KivBasByteView data, KivFmwAsn1Header& header, uint32_t& needed) {
  if (data.IsEmpty()) return BAS_E_INVALIDARG;
  header = {};
  needed = 0;
  KivBasByteReader reader(data, BAS_E_BUFFER_TOO_SMALL);
  KIV_TRY(DecodeIdentifier(reader, header, needed));
  KIV_TRY(DecodeLength(reader, header, needed));
  header.decoded = true;
  return BAS_OK;
}
