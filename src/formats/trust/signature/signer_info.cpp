/*
 * Parses a PKCS #7 signer from its ASN.1 node and checks its signature against a certificate and
 * its message digest against content. During the parse, ChooseChildFactory picks a class for each
 * child, and Validate then stores pointers to the children that the checks work from. A full check
 * takes two calls: VerifySignature ties the authenticated attributes to the certificate's key, and
 * VerifyMessageDigest ties the content to those attributes. Neither call says anything about the
 * other's half. The same class also stands for a time-stamp token, in which the pointers to the
 * signer's fields stay null.
 */
#include "formats/trust/signature/signer_info.h"

#include <openssl/rsa.h>

#include "base/hash/md5.h"
#include "base/streams/memory_stream.h"
#include "formats/trust/signature/algorithms.h"
#include "formats/trust/signature/oids.h"
#include "formats/trust/signature/signed_data.h"

namespace {

// Only positions 0 to 2 are fixed. From 3 on, optional attributes may shift what follows: the
// signature algorithm is at 3 without authenticated attributes and at 4 with them, so those fields
// are told apart by class.
enum SignerField : uint32_t { kVersion, kIssuerAndSerial, kDigestAlgorithm, kFirstLooseField };

KivBasResult MatchSha1(const KivFmwAsn1Node& signed_digest, KivFmwAsn1Node& content) {
  KivBasByteView digest;
  KIV_TRY(content.GetContentSha1(digest));
  return KivFmwMatchDigest(signed_digest, digest);
}

// Feeds the content to the hash piece by piece, whereas MatchSha1 takes a digest that the node
// itself supplies.
KivBasResult MatchMd5(const KivFmwAsn1Node& signed_digest, KivFmwAsn1Node& content) {
  KivBasMd5Hash hash;
  uint8_t digest[KivBasMd5Hash::kDigestSize];
  KIV_TRY(content.ReadContent([&](KivBasByteView piece) { return hash.Update(piece); }));
  KIV_TRY(hash.Final(digest, sizeof(digest)));
  return KivFmwMatchDigest(signed_digest, digest);
}

}  // namespace

KivBasResult KivFmwPkcs7SignerInfo::VerifySignature(const KivFmwX509Certificate& certificate) const {
  EVP_PKEY* key = nullptr;
  // This also turns away a token, which has no signature algorithm. In a validated signer that
  // pointer is set only together with the digest algorithm and the encrypted digest, which are
  // dereferenced below without a test.
  KIV_TRY(GetRsaKey(certificate, key));
  // The parse lets a signer do without authenticated attributes, but a signature made directly
  // over the content is refused here.
  if (!authenticated_) return FMW_W_MALFORMED_SIGNATURE;
  const EVP_MD* algorithm = nullptr;
  KIV_TRY(KivFmwFindDigest(*digest_algorithm_, FMW_W_BAD_ALGORITHM, algorithm));
  KivFmwDigestValue digest;
  KIV_TRY(DigestAttributes(algorithm, digest));
  KivBasByteView signature;
  KIV_TRY(encrypted_digest_->GetContent(signature));

  const KivFmwOpenSslPtr<EVP_PKEY_CTX> context(EVP_PKEY_CTX_new(key, nullptr));
  if (!context) return BAS_E_OUTOFMEMORY;
  // OpenSSL answers these calls with 1 for success and with zero or a negative number for failure,
  // so a plain test for nonzero would take an error for success. EVP_PKEY_verify is given the
  // finished digest; naming the algorithm makes it check the DigestInfo in the padded block as
  // well.
  const bool sound = EVP_PKEY_verify_init(context.Get()) > 0 &&
                     EVP_PKEY_CTX_set_rsa_padding(context.Get(), RSA_PKCS1_PADDING) > 0 &&
                     EVP_PKEY_CTX_set_signature_md(context.Get(), algorithm) > 0 &&
                     EVP_PKEY_verify(context.Get(), signature.Data(), signature.Size(), digest.bytes, digest.size) == 1;
  return sound ? BAS_OK : FMW_W_SIGNATURE_MISMATCH;
}

KivBasResult KivFmwPkcs7SignerInfo::DecryptSignature(const KivFmwX509Certificate& certificate,
                                                     KivBasMemoryStream& out) const {
  EVP_PKEY* key = nullptr;
  KIV_TRY(GetRsaKey(certificate, key));
  KivBasByteView signature;
  KIV_TRY(encrypted_digest_->GetContent(signature));
  KivBasByteVector block;
  // Without padding the result is as long as the modulus: a 2048-bit key gives 256 bytes.
  KIV_TRY(block.Resize(EVP_PKEY_get_size(key)));

  const KivFmwOpenSslPtr<EVP_PKEY_CTX> context(EVP_PKEY_CTX_new(key, nullptr));
  if (!context) return BAS_E_OUTOFMEMORY;
  size_t size = block.Size();
  // RSA_NO_PADDING hands over the whole block with its padding still in place, so success here
  // does not mean that the signature fits anything. The caller has to judge the block.
  const bool done = EVP_PKEY_verify_recover_init(context.Get()) > 0 &&
                    EVP_PKEY_CTX_set_rsa_padding(context.Get(), RSA_NO_PADDING) > 0 &&
                    EVP_PKEY_verify_recover(context.Get(), block.Data(), &size, signature.Data(), signature.Size()) > 0;
  if (!done || size != block.Size()) return FMW_W_SIGNATURE_MISMATCH;
  KIV_TRY(out.SetSize(size));
  return out.WriteAt(0, block.Data(), size);
}

KivBasResult KivFmwPkcs7SignerInfo::VerifyMessageDigest(KivFmwAsn1Node& content) const {
  // Null in a token.
  if (!digest_algorithm_) return BAS_E_INVALIDARG;
  if (!authenticated_) return FMW_W_MALFORMED_SIGNATURE;
  const KivFmwAsn1Node* const signed_digest = authenticated_->values().message_digest;
  if (!signed_digest) return BAS_E_INVALID_DATA;

  bool equal = false;
  // SHA-1 and MD5 are recognised by their OIDs and have helpers of their own; any other algorithm
  // must first be found by KivFmwFindDigest.
  KIV_TRY(digest_algorithm_->AlgorithmEquals(kOidSha1, equal));
  if (equal) return MatchSha1(*signed_digest, content);
  KIV_TRY(digest_algorithm_->AlgorithmEquals(kOidMd5, equal));
  if (equal) return MatchMd5(*signed_digest, content);
  const EVP_MD* algorithm = nullptr;
  KIV_TRY(KivFmwFindDigest(*digest_algorithm_, FMW_W_BAD_ALGORITHM, algorithm));
  return KivFmwMatchDigestOfContent(*signed_digest, algorithm, content);
}

KivBasResult KivFmwPkcs7SignerInfo::ChooseChildFactory(uint64_t key, uint32_t index, KivFmwAsn1NodeFactory& factory) {
  static constexpr KivFmwAsn1ChildRule kTokenRules[] = {
      {kAsn1Oid, 0, KivFmwAsn1Make<KivFmwPkcs7SignedDataType>},
      {kAsn1Context0, 1, KivFmwAsn1Make<KivFmwPkcs7ExplicitContent>},
  };
  // A sequence at index 1 is the issuer and serial number; at a later index it is an algorithm
  // identifier, the digest's at 2 and the signature's further on. The tag alone cannot separate
  // those two, so LocateSignerFields does it by position.
  static constexpr KivFmwAsn1ChildRule kSignerRules[] = {
      {kAsn1Integer, kVersion, KivFmwAsn1Make<KivFmwAsn1Integer>},
      {kAsn1Sequence, kIssuerAndSerial, KivFmwAsn1Make<KivFmwPkcs7IssuerAndSerial>},
      {kAsn1Sequence, kAsn1AnyIndex, KivFmwAsn1Make<KivFmwAsn1AlgorithmIdentifier>},
      {kAsn1Context0, kAsn1AnyIndex, KivFmwAsn1Make<KivFmwPkcs7AuthenticatedAttributes>},
      {kAsn1OctetString, kAsn1AnyIndex, KivFmwAsn1Make<KivFmwAsn1OctetString>},
      {kAsn1Context1, kAsn1AnyIndex, KivFmwAsn1Make<KivFmwPkcs7UnauthenticatedAttributes>},
  };
  // The first child decides for the whole node: an OID makes it a token, anything else a signer.
  // The answer is kept because later calls see only their own key, and Validate branches on it
  // too.
  if (index == 0) is_token_ = key == kAsn1Oid;
  return is_token_ ? ApplyRules(kTokenRules, key, index, factory) : ApplyRules(kSignerRules, key, index, factory);
}

KivBasResult KivFmwPkcs7SignerInfo::Validate() {
  // Every way in which the schema nests leads through here.
  if (CountAncestors(kClass.type) >= kMaxDepth) return FMW_W_MALFORMED_SIGNATURE;
  KivFmwAsn1Node* first = nullptr;
  // Child 0 must have been classified before is_token_ means anything, so it is fetched ahead of
  // the branch.
  KIV_TRY(GetChild(0, first));
  return is_token_ ? LocateToken() : LocateSignerFields();
}

KivBasResult KivFmwPkcs7SignerInfo::LocateToken() {
  KivFmwPkcs7ExplicitContent* content = nullptr;
  KIV_TRY(GetChild(1, content));
  token_ = &content->GetSignedData();
  return BAS_OK;
}

KivBasResult KivFmwPkcs7SignerInfo::LocateSignerFields() {
  KivFmwAsn1Integer* version = nullptr;
  // The version must be present as an integer, but its value is not looked at.
  KIV_TRY(GetChild(kVersion, version));
  KIV_TRY(GetChild(kIssuerAndSerial, issuer_and_serial_));
  KIV_TRY(GetChild(kDigestAlgorithm, digest_algorithm_));
  KIV_TRY(ForEachChild(kFirstLooseField, [this](KivFmwAsn1Node& field) { return HoldField(field); }));
  // Both sets of attributes may be absent; these two fields may not.
  return signature_algorithm_ && encrypted_digest_ ? BAS_OK : FMW_W_MALFORMED_SIGNATURE;
}

KivBasResult KivFmwPkcs7SignerInfo::HoldField(KivFmwAsn1Node& field) {
  // The chain stops at the first pointer whose class fits the field. An algorithm identifier can
  // only be the signature's here, because the digest's lies before kFirstLooseField.
  const bool known = field.StoreIfOfClass(authenticated_) || field.StoreIfOfClass(signature_algorithm_) ||
                     field.StoreIfOfClass(encrypted_digest_) || field.StoreIfOfClass(unauthenticated_);
  return known ? BAS_OK : FMW_W_MALFORMED_SIGNATURE;
}

// The key is set before the algorithm is checked, so it may be used only after a success. It is
// borrowed from the certificate, which must outlive that use.
KivBasResult KivFmwPkcs7SignerInfo::GetRsaKey(const KivFmwX509Certificate& certificate, EVP_PKEY*& key) const {
  KIV_TRY(certificate.GetTbs().GetSubjectPublicKeyInfo().GetPublicKey(key, BAS_E_INVALID_DATA));
  if (!signature_algorithm_) return FMW_W_MALFORMED_SIGNATURE;
  int nid = NID_undef;
  KIV_TRY(KivFmwGetAlgorithmNid(*signature_algorithm_, FMW_W_MALFORMED_SIGNATURE, nid));
  if (!KivFmwIsRsaSignatureNid(nid)) return FMW_W_BAD_ALGORITHM;
  // The base id of an RSA-PSS key is a different one, so such a key is refused too.
  return EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA ? BAS_OK : FMW_W_BAD_CERTIFICATE;
}

KivBasResult KivFmwPkcs7SignerInfo::DigestAttributes(const EVP_MD* algorithm, KivFmwDigestValue& value) const {
  // They are signed as the SET that they are, not under the tag that they travel with.
  static constexpr uint8_t kSetIdentifier[] = {kAsn1Set};
  KivBasByteView encoding;
  KIV_TRY(authenticated_->GetEncoding(encoding));
  KivFmwDigest digest;
  KIV_TRY(digest.Init(algorithm));
  KIV_TRY(digest.Update(kSetIdentifier));
  // Skips the one identifier octet that kSetIdentifier replaces. An encoding that begins A0 82 01
  // 0A is digested as 31 82 01 0A; the length octets stay right because they do not count the
  // identifier.
  KIV_TRY(digest.Update(encoding.Mid(sizeof(kSetIdentifier))));
  return digest.Final(value);
}

KivBasResult KivFmwPkcs7SignerInfos::ChooseChildFactory(uint64_t key, uint32_t index, KivFmwAsn1NodeFactory& factory) {
  // The only rule is for index 0, so a second signer finds none.
  static constexpr KivFmwAsn1ChildRule kRules[] = {{kAsn1Sequence, 0, KivFmwAsn1Make<KivFmwPkcs7SignerInfo>}};
  return ApplyRules(kRules, key, index, factory);
}

KivBasResult KivFmwPkcs7SignerInfos::Validate() {
  KIV_TRY(GetChild(0, signer_, FMW_W_MALFORMED_SIGNATURE));
  // Goes on past the first signer, so that whatever follows it is met here and not left unread.
  return ParseAllChildren();
}
