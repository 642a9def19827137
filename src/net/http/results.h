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
// As when libcurl refuses the server's certificate: also a send that checks the certificates and whose last answer came
// without TLS.
inline constexpr KivBasResult HTTP_E_UNVERIFIED = KivFmwHttpResultFromCurl(60);

// Why a reply was refused while it arrived: a body or a header block beyond its limit, or a header line longer than
// libcurl keeps (libcurl's write error); a line of the head that is no header line, such as a folded one or the last
// of a head whose lines end in a bare line feed; Content-Length fields of different values, or one beyond 63 bits,
// with which a reply cut short would pass as whole. A stream that refuses the body gives its own code.
inline constexpr KivBasResult HTTP_E_TOO_LARGE = KivFmwHttpResultFromCurl(23);
inline constexpr KivBasResult HTTP_E_MALFORMED_HEADER{0xE00100AB};
// As when a reply ends before the length that it gave: also one that ends before the length that the caller expects.
inline constexpr KivBasResult HTTP_E_PARTIAL = KivFmwHttpResultFromCurl(18);
inline constexpr KivBasResult HTTP_E_MALFORMED_LENGTH{0xE00100AC};

inline constexpr uint16_t kHttpStatusOk = 200;
