#include "formats/trust/signature/algorithms.h"

#include <algorithm>

#include "formats/trust/signature/openssl_objects.h"

KivBasResult KivFmwGetAlgorithmNid(const KivFmwAsn1AlgorithmIdentifier& algorithm, KivBasResult undecodable, int& nid) {
  KivBasByteView der;
  KIV_TRY(algorithm.GetEncoding(der));
  const auto decoded = KivFmwDecodeDer(d2i_X509_ALGOR, der);
  if (!decoded) return undecodable;
  nid = OBJ_obj2nid(decoded->algorithm);
  return BAS_OK;
}

KivBasResult KivFmwFindDigest(const KivFmwAsn1AlgorithmIdentifier& algorithm, KivBasResult undecodable,
                              const EVP_MD*& digest) {
  int nid = NID_undef;
  KIV_TRY(KivFmwGetAlgorithmNid(algorithm, undecodable, nid));
  digest = nid == NID_undef ? nullptr : EVP_get_digestbynid(nid);
  return digest ? BAS_OK : FMW_W_UNKNOWN_DIGEST;
}

KivBasResult KivFmwMatchDigest(const KivFmwAsn1Node& signed_digest, KivBasByteView computed) {
  KivBasByteView expected;
  KIV_TRY(signed_digest.GetContent(expected));
  return expected == computed ? BAS_OK : FMW_W_SIGNATURE_MISMATCH;
}

KivBasResult KivFmwMatchDigestOfContent(const KivFmwAsn1Node& signed_digest, const EVP_MD* algorithm,
                                        KivFmwAsn1Node& node) {
  KivFmwDigest digest;
  KIV_TRY(digest.Init(algorithm));
  KIV_TRY(node.ReadContent([&](KivBasByteView piece) { return digest.Update(piece); }));
  KivFmwDigestValue value;
  KIV_TRY(digest.Final(value));
  return KivFmwMatchDigest(signed_digest, value.Bytes());
}

bool KivFmwIsRsaSignatureNid(int nid) {
  static constexpr int kRsaNids[] = {
      NID_rsaEncryption,           NID_md2WithRSAEncryption,    NID_md4WithRSAEncryption,
      NID_md5WithRSAEncryption,    NID_sha1WithRSAEncryption,   NID_sha224WithRSAEncryption,
      NID_sha256WithRSAEncryption, NID_sha384WithRSAEncryption, NID_sha512WithRSAEncryption};
  return std::find(std::begin(kRsaNids), std::end(kRsaNids), nid) != std::end(kRsaNids);
}
