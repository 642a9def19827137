#pragma once

#include "base/containers/vector.h"

struct curl_certinfo;

// Decodes the certificates that libcurl describes, in its order. One that is missing or malformed gives
// HTTP_E_BAD_CERTIFICATE.
KivBasResult KivFmwHttpReadCertificateChain(const curl_certinfo& info, KivBasVector<KivBasByteVector>& chain);
