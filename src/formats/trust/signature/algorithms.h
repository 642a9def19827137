#pragma once

#include "formats/trust/der/primitives.h"
#include "formats/trust/digest.h"

// The library's number for an algorithm in memory. Answers `undecodable` when the library cannot read the identifier.
KivBasResult KivFmwGetAlgorithmNid(const KivFmwAsn1AlgorithmIdentifier& algorithm, KivBasResult undecodable, int& nid);

// The same for a digest. FMW_W_UNKNOWN_DIGEST when the library offers none of that name.
KivBasResult KivFmwFindDigest(const KivFmwAsn1AlgorithmIdentifier& algorithm, KivBasResult undecodable,
                              const EVP_MD*& digest);

// FMW_W_SIGNATURE_MISMATCH unless the content of `signed_digest`, which lies in memory, is `computed`.
KivBasResult KivFmwMatchDigest(const KivFmwAsn1Node& signed_digest, KivBasByteView computed);
// The same with the digest of another node's content octets.
KivBasResult KivFmwMatchDigestOfContent(const KivFmwAsn1Node& signed_digest, const EVP_MD* algorithm,
                                        KivFmwAsn1Node& node);

// True for rsaEncryption, and for RSA with MD2, MD4, MD5, SHA-1 or a SHA-2 digest.
bool KivFmwIsRsaSignatureNid(int nid);
