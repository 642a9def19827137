/*
 * Accepts a certificate by its digest, first from a built-in list and otherwise through the
 * scanning core, which is loaded only then.
 */
#include "formats/trust/signer_judge.h"

#include "settings.h"

KivBasResult KivFmwCheckPinnedDigest(const KivFmwCertificateInfo& certificate) {
  static_assert(sizeof(kSettingPinnedSigners) % KivFmwCertificateInfo::kDigestSize == 0);
  // The digests lie end to end, so each step moves on by one whole digest.
  for (KivBasByteView pins(kSettingPinnedSigners); !pins.IsEmpty(); pins = pins.Mid(sizeof(certificate.digest))) {
    if (pins.StartsWith(certificate.digest)) return BAS_OK;
  }
  return BAS_E_INVALID_DATA;
}

KivBasResult KivFmwSignerCertificateJudge::AcceptCertificate(const KivFmwCertificateInfo& certificate) {
  if (Succeeded(KivFmwCheckPinnedDigest(certificate))) return BAS_OK;
  KIV_TRY(core_.Load());
  return core_.CheckCertificate(certificate.digest);
}
