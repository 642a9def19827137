#pragma once

#include "base/result.h"
#include "ipc/results.h"

// Beside libcurl's codes a send gives BAS_W_TIMEOUT, and FMW_W_INTERRUPTED when it was cancelled. A value that the
// reply does not have is FMW_E_NO_ENDPOINT.

// A CURLcode as a result.
constexpr KivBasResult KivFmwHttpResultFromCurl(uint32_t code, KivBasSeverity severity = KivBasSeverity::kError) {
  return code == 0 ? BAS_OK : KivBasResult{static_cast<uint32_t>(severity) << 30 | 0x20060000 | code};
}

// A CURLMcode as a result.
constexpr KivBasResult KivFmwHttpResultFromCurlMulti(int32_t code) {
  return code <= 0 ? BAS_OK : KivFmwHttpResultFromCurl(0x100 + code);
}

inline constexpr KivBasResult HTTP_E_BAD_CERTIFICATE{0xE00100AA};

inline constexpr uint16_t kHttpStatusOk = 200;
