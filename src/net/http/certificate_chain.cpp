#include "net/http/certificate_chain.h"

#include "base/encoding/base64.h"
#include "base/text/text_compare.h"
#include "net/http/curl.h"

namespace {

constexpr KivBasStringViewA kPemEntryStart = "Cert:-----BEGIN CERTIFICATE-----";

KivBasResult DecodeCertificate(const curl_slist* entry, KivBasByteVector& der) {
  while (entry && !KivBasStringViewA(entry->data).StartsWith(kPemEntryStart)) entry = entry->next;
  if (!entry) return HTTP_E_BAD_CERTIFICATE;
  const KivBasStringViewA pem = entry->data + kPemEntryStart.Length();
  const size_t end = KivBasFindPemEndLine(pem);
  if (end == kKivBasNotFound) return HTTP_E_BAD_CERTIFICATE;
  const KivBasResult decoded = KivBasBase64Decode(pem.Left(end), der);
  return decoded == BAS_E_INVALID_DATA ? HTTP_E_BAD_CERTIFICATE : decoded;
}

}  // namespace

KivBasResult KivFmwHttpReadCertificateChain(const curl_certinfo& info, KivBasVector<KivBasByteVector>& chain) {
  for (int index = 0; index < info.num_of_certs; ++index) {
    KivBasByteVector der;
    KIV_TRY(DecodeCertificate(info.certinfo[index], der));
    KIV_TRY(chain.PushBack(std::move(der)));
  }
  return BAS_OK;
}
