/*
 * Sorts the certificates of a signature into chains and checks the signatures along a chain.
 * Validate gathers the X.509 children in a pool, from which BuildChain moves one certificate after
 * another, the signer's first, into a chain. The pool is shared, so building one chain changes
 * what the next can find. Building compares only names and the signer's serial number; keys come
 * into play in VerifyChainSignatures.
 */
#include "formats/trust/signature/certificates.h"

namespace {

constexpr uint32_t kLongestChain = 32;  // Each link costs a search of all certificates.

// `taken` is null when nothing matches.
template <typename Test>
KivBasResult TakeLastMatch(KivBasPtrVector<KivFmwX509Certificate>& pool, Test test, KivFmwX509Certificate*& taken) {
  taken = nullptr;
  // Runs from the end, so of two certificates that match, the one later in the pool is taken.
  for (size_t index = pool.Size(); index-- > 0;) {
    bool matches = false;
    KIV_TRY(test(pool[index]->GetTbs(), matches));
    if (!matches) continue;
    taken = pool[index];
    // Taking the certificate out of the pool is what makes BuildChain end. It is then also gone
    // for a chain built later.
    pool.Erase(index);
    break;
  }
  return BAS_OK;
}

}  // namespace

KivBasResult KivFmwCertificateChain::VerifyChainSignatures(const KivFmwX509Certificate*& first) const {
  for (size_t index = 0; index < links_.Size(); ++index) {
    // With links A, B and C, none self-issued, A is checked with B and B with C. For C, `issuer`
    // is 3, which is not below the length, so C is skipped.
    const size_t issuer = links_[index]->GetTbs().IsSelfIssued() ? index : index + 1;
    if (issuer < links_.Size()) KIV_TRY(links_[index]->VerifySignature(*links_[issuer]));
  }
  return GetFirst(first);
}

KivBasResult KivFmwCertificateChain::GetFirst(const KivFmwX509Certificate*& first) const {
  if (links_.IsEmpty()) return FMW_W_MALFORMED_SIGNATURE;
  first = links_.Front();
  return BAS_OK;
}

KivBasResult KivFmwCertificateChain::GetCertificateInfo(uint32_t index, KivFmwCertificateInfoKind kind,
                                                        const KivFmwCertificateInfo*& info) const {
  return index < links_.Size() ? links_[index]->GetCertificateInfo(kind, info) : BAS_E_NOT_FOUND;
}

KivBasResult KivFmwPkcs7Certificates::BuildChain(const KivFmwPkcs7IssuerAndSerial& signer,
                                                 KivFmwCertificateChain& chain) {
  const auto is_signer = [&](const auto& tbs, bool& matches) { return tbs.MatchesIssuerAndSerial(signer, matches); };
  KivFmwX509Certificate* link = nullptr;
  KIV_TRY(TakeLastMatch(pool_, is_signer, link));
  while (link) {
    // Tested before the append, so 32 links pass and a 33rd match is refused.
    if (chain.Length() == kLongestChain) return FMW_W_MALFORMED_SIGNATURE;
    KIV_TRY(chain.Append(*link));
    if (link->GetTbs().IsSelfIssued()) break;
    // Bound before the search, because TakeLastMatch first sets `link` to null while is_issuer
    // still needs the name.
    const KivFmwAsn1Name& issuer = link->GetTbs().GetIssuer();
    const auto is_issuer = [&](const auto& tbs, bool& matches) { return tbs.SubjectEquals(issuer, matches); };
    KIV_TRY(TakeLastMatch(pool_, is_issuer, link));
  }
  return BAS_OK;
}

KivBasResult KivFmwPkcs7Certificates::ChooseChildFactory(uint64_t key, uint32_t index, KivFmwAsn1NodeFactory& factory) {
  static constexpr KivFmwAsn1ChildRule kRules[] = {
      {kAsn1Sequence, kAsn1AnyIndex, KivFmwAsn1Make<KivFmwX509Certificate>},
      {kAsn1Context0, kAsn1AnyIndex, KivFmwAsn1Make<KivFmwPkcs7UnsupportedCertificate>},
  };
  return ApplyRules(kRules, key, index, factory, BAS_OK);
}

KivBasResult KivFmwPkcs7Certificates::Validate() {
  return ForEachChild(0, [this](KivFmwAsn1Node& child) {
    if (auto* const certificate = child.As<KivFmwX509Certificate>()) return pool_.PushBack(certificate);
    // Some time-stamp authorities add an attribute certificate.
    return child.GetKey() == kAsn1Context1 ? BAS_OK : FMW_W_MALFORMED_SIGNATURE;
  });
}
