#pragma once

#include "base/containers/byte_view.h"

// The identifier octets that the signature schema speaks of.
enum KivFmwAsn1Key : uint8_t {
  kAsn1AnyKey = 0x00,
  kAsn1Integer = 0x02,
  kAsn1BitString = 0x03,
  kAsn1OctetString = 0x04,
  kAsn1Oid = 0x06,
  kAsn1UtcTime = 0x17,
  kAsn1GeneralizedTime = 0x18,
  kAsn1Sequence = 0x30,
  kAsn1Set = 0x31,
  kAsn1Context0 = 0xA0,
  kAsn1Context1 = 0xA1,
  kAsn1Context2 = 0xA2,
  kAsn1Context3 = 0xA3,
};

// The identifier and length octets of one DER element.
struct KivFmwAsn1Header {
  uint32_t HeaderLength() const { return tag_octets + length_octets; }
  // The decoder has checked that this sum does not wrap.
  uint64_t TotalLength() const { return HeaderLength() + content_length; }

  // The identifier octet. If a tag number follows it, the octet is the top byte and the number the rest.
  uint64_t key = 0;
  uint64_t tag_number = 0;
  uint64_t content_length = 0;
  uint32_t tag_octets = 0;
  uint32_t length_octets = 0;
  uint8_t tag_class = 0;
  bool constructed = false;
  bool indefinite = false;
  bool decoded = false;
};

// BAS_E_BUFFER_TOO_SMALL when `data` ends inside the header: `needed` is then the least size worth another try.
KivBasResult KivFmwAsn1DecodeHeader(KivBasByteView data, KivFmwAsn1Header& header, uint32_t& needed);
