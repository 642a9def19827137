#pragma once

#include <span>

#include "net/http/curl.h"

// Windows withdraws its trust from a certificate, a mis-issued authority's among them, by putting it into the
// Disallowed store of the machine or of the user; a chain that holds one is refused, whoever issued it and whatever
// else trusts it. libcurl takes only the trusted roots from Windows, so each TLS connection's chain, as OpenSSL built
// and verified it up to its anchor, is held against those stores here. Any thread may call.

// Whether the certificate, in DER form, lies in either Disallowed store. A store that cannot be read distrusts all.
bool KivFmwHttpIsDistrustedByWindows(std::span<const uint8_t> certificate);

// For CURLOPT_SSL_CTX_FUNCTION: the connection's verification also refuses a chain with a certificate that Windows
// distrusts, as a certificate that does not verify.
CURLcode KivFmwHttpRefuseDistrustedChains(CURL* easy, void* ssl_context, void* unused);
