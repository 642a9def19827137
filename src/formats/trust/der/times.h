#pragma once

#include "formats/trust/der/node.h"

class KivFmwAsn1GeneralizedTime final : public KivFmwAsn1Node {
 public:
  static constexpr KivFmwAsn1Class kClass{.type = KivFmwAsn1Type::kGeneralizedTime, .key = kAsn1GeneralizedTime};
  using KivFmwAsn1Node::KivFmwAsn1Node;

  // To the second: a fraction and the zone are ignored.
  KivBasResult GetFileTime(uint64_t& file_time);
};

// Reads a UTCTime that lies in memory. Its years run from 1950 to 2049, but a time before 1970 is refused.
KivBasResult KivFmwAsn1ParseUtcTime(const KivFmwAsn1Node& node, uint64_t& unix_seconds);
KivBasResult KivFmwAsn1UtcTimeToFileTime(const KivFmwAsn1Node& node, uint64_t& file_time);
