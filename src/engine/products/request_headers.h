#pragma once

#include "base/text/string.h"
#include "engine/components/version_data.h"

class KivBasSystemInfoService;

// Who sends a request: the setup for a download of its own, or a product's module.
enum class KivSetupRequestKind : uint32_t { kDownload = 2, kProduct = 3 };

// What the setup tells a server about itself.
struct KivSetupRequestFacts {
  KivSetupVersion version;
  uint32_t locale = 0;
  KivBasStringView package_parameter;
  // A FILETIME in UTC.
  uint64_t now = 0;
};

// Sent for a package parameter that is missing or cannot stand in a header.
inline constexpr KivBasStringView kDefaultPackageParameter = L"default";

// Appends "User-Agent", and for a download the date and the two headers that keep caches out. A failure appends
// nothing.
KivBasResult SetupAppendRequestHeaders(KivSetupRequestKind kind, const KivSetupRequestFacts& facts,
                                       KivBasSystemInfoService& system, KivBasStringPairList& headers);
