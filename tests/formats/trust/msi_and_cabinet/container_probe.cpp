// Checks packages and cabinets against their signatures.

#include "formats/trust/cabinet/header_reader.h"
#include "formats/trust/msi/package.h"
#include "formats/trust/openssl_library.h"
#include "formats/trust/signature/algorithms.h"
#include "formats/trust/signature/content_info.h"
#include "tests/support/cases.h"

namespace {

const KivFmwOpenSslLibrary openssl;

template <typename Feed>
KivBasResult CheckIntegrity(KivFmwPkcs7ContentInfo& signature, Feed feed) {
  KIV_TRY(signature.VerifyCountersignature());
  KIV_TRY(signature.VerifySigner());
  KivFmwAsn1AlgorithmIdentifier* algorithm = nullptr;
  KivFmwAsn1OctetString* signed_digest = nullptr;
  KIV_TRY(signature.GetIndirectDigest(algorithm, signed_digest));
  const EVP_MD* method = nullptr;
  KIV_TRY(KivFmwFindDigest(*algorithm, BAS_E_INVALID_DATA, method));
  KivFmwDigest digest;
  KivFmwDigestValue value;
  KIV_TRY(digest.Init(method));
  KIV_TRY(feed(digest));
  KIV_TRY(digest.Final(value));
  return KivFmwMatchDigest(*signed_digest, value.Bytes());
}

KivBasResult CheckCabinet(KivBasSeekableStream& file, KivBasResult& integrity) {
  KivCabinetHeaderReader header(file);
  KIV_TRY(header.Read());
  if (!header.HasSignature()) return BAS_OK;
  uint64_t offset = 0;
  KIV_TRY(header.GetSignatureOffset(offset));
  if (offset == 0) return FMW_W_NOT_SIGNED;
  KivFmwPkcs7ContentInfo signature(file, offset);
  KIV_TRY(signature.ParseAtViewChecked());
  integrity = CheckIntegrity(signature, [&](KivFmwDigest& digest) { return header.DigestCabinet(digest); });
  return BAS_OK;
}

KivBasResult CheckPackage(KivBasSeekableStream& file, KivBasResult& integrity) {
  KivFmwMsiPackage package(file);
  KIV_TRY(package.Open());
  if (!package.HasSignature()) return BAS_OK;
  KivBasByteVector bytes;
  KIV_TRY(package.ReadSignature(bytes));
  KivBasMemoryStream stream(bytes);
  KivFmwPkcs7ContentInfo signature(stream, 0);
  KIV_TRY(signature.ParseAtViewChecked());
  integrity = CheckIntegrity(signature, [&](KivFmwDigest& digest) { return package.DigestContent(digest); });
  return BAS_OK;
}

void Judge(KivBasSeekableStream& file) {
  char first = 0;
  (void)file.ReadAt(0, &first, 1);
  KivBasResult integrity = FMW_W_NOT_SIGNED;
  const KivBasResult opened = first == 'M' ? CheckCabinet(file, integrity) : CheckPackage(file, integrity);
  Report("open", opened);
  if (Succeeded(opened)) Report("integrity", integrity);
  Report("verdict", Failed(opened) ? opened : integrity == FMW_W_NOT_SIGNED ? BAS_E_INVALID_DATA : integrity);
}

}  // namespace

int wmain() { return JudgeCases(Judge); }
