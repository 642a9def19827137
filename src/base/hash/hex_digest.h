#pragma once

#include "base/hash/hash.h"
#include "base/text/string.h"

// Adds the bytes to the hash, ends its message and writes the digest as lower-case hexadecimal digits.
inline KivBasResult KivBasHexDigestOf(KivBasHash&& hash, KivBasByteView bytes, KivBasString& digits) {
  uint8_t digest[KivBasHash::kMaxDigestSize];
  KIV_TRY(hash.Update(bytes));
  KIV_TRY(hash.Final(digest, sizeof digest));
  digits.Clear();
  for (const uint32_t byte : KivBasByteView(digest).Left(hash.GetDigestSize()))
    KIV_TRY(digits.AppendFormat(L"%02x", byte));
  return BAS_OK;
}
