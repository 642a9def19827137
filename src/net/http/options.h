#pragma once

#include <cstdint>

#include "base/enum_flags.h"

enum class KivFmwHttpVersion : uint32_t { kAny, kHttp10, kHttp11 };

enum class KivFmwHttpEncodings : uint32_t { kNone = 0, kIdentity = 1, kDeflate = 2, kGzip = 4, kAll = 7 };
KIV_ENUM_FLAGS(KivFmwHttpEncodings);

struct KivFmwHttpEncodingName {
  KivFmwHttpEncodings encoding;
  const char* name;
};
inline constexpr KivFmwHttpEncodingName kHttpEncodingNames[] = {
    {KivFmwHttpEncodings::kIdentity, "identity"},
    {KivFmwHttpEncodings::kDeflate, "deflate"},
    {KivFmwHttpEncodings::kGzip, "gzip"},
};

enum class KivFmwHttpAuthSchemes : uint32_t {
  kNone = 0,
  kBasic = 1,
  kDigest = 2,
  kDigestIe = 4,
  kNegotiate = 8,
  kNtlm = 16,
  kNtlmWinbind = 32,
};
KIV_ENUM_FLAGS(KivFmwHttpAuthSchemes);

enum class KivFmwHttpProxyType : uint32_t { kNone, kHttp, kHttp10, kSocks4, kSocks5, kSocks4a, kSocks5Hostname };
