#pragma once

#include "formats/trust/der/primitives.h"
#include "formats/trust/signature/certificate_info.h"

class KivFmwPkcs7SignedData;

// A PKCS #7 signature as Authenticode uses it: the top of its tree, and all that a signed-file reader needs. Until
// ParseAtViewChecked has succeeded, the other operations answer BAS_E_INVALID_DATA. They show that a signature is
// sound, not that its signer is to be trusted. The stream must outlive the object, which serves one thread at a time.
class KivFmwPkcs7ContentInfo final : public KivFmwAsn1Node {
 public:
  static constexpr KivFmwAsn1Class kClass{.type = KivFmwAsn1Type::kContentInfo, .key = kAsn1Sequence};

  KivFmwPkcs7ContentInfo(KivBasSeekableStream& source, uint64_t offset) : KivFmwAsn1Node(kClass, source, offset) {}

  // Checks the structure and builds the certificate chains. GetTotalLength then tells where the signature ends.
  KivBasResult ParseAtViewChecked() { return ParseAtView(); }
  void Close();

  // A chain starts with the signer's own certificate. An index beyond it gives BAS_E_NOT_FOUND.
  KivBasResult GetSignerChainLength(uint32_t& length);
  KivBasResult GetCountersignerChainLength(uint32_t& length);
  KivBasResult GetSignerCertificateInfo(uint32_t index, KivFmwCertificateInfoKind kind,
                                        const KivFmwCertificateInfo*& info);
  KivBasResult GetCountersignerCertificateInfo(uint32_t index, KivFmwCertificateInfoKind kind,
                                               const KivFmwCertificateInfo*& info);

  KivBasResult VerifySigner();
  // Succeeds also when there is neither a countersignature nor a time-stamp token.
  KivBasResult VerifyCountersignature();
  // The raw result of the public-key operation, padding and all.
  KivBasResult DecryptSignerSignature(KivBasMemoryStream& out, KivFmwAsn1AlgorithmIdentifier*& digest_algorithm);

  // GetTimestamp gives the time that HasTimestamp found, else BAS_E_NOT_FOUND.
  KivBasResult HasTimestamp(bool& has_timestamp);
  KivBasResult GetTimestamp(uint64_t& file_time);

  // The signed digest of the file; BAS_E_NOT_FOUND for another kind of content. Both nodes are in memory.
  KivBasResult GetIndirectDigest(KivFmwAsn1AlgorithmIdentifier*& algorithm, KivFmwAsn1OctetString*& digest);
  KivBasResult CopyIndirectDigest(KivBasMemoryStream& algorithm_out, KivBasMemoryStream& digest_out);

 private:
  KivBasResult ChooseChildFactory(uint64_t key, uint32_t index, KivFmwAsn1NodeFactory& factory) override;
  KivBasResult Validate() override;

  KivFmwPkcs7SignedData* signed_data_ = nullptr;
};
