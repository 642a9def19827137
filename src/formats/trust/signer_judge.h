#pragma once

#include "formats/trust/scanning_core.h"
#include "formats/trust/signature/certificate_info.h"

// BAS_E_INVALID_DATA unless the certificate, of which this is the digest record, was pinned when we were built.
KivBasResult KivFmwCheckPinnedDigest(const KivFmwCertificateInfo& certificate);

// Says whether a certificate is one of ours: a pinned one, or else one that an installed product's scanning core
// vouches for. One thread at a time uses it.
class KivFmwSignerCertificateJudge {
 public:
  KivBasResult AcceptCertificate(const KivFmwCertificateInfo& certificate);

 private:
  KivFmwScanningCoreApi core_;
};
