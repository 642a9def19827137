/*
 * Checks that a file is signed, intact, time-stamped and signed with an accepted certificate, and
 * can hold the file open meanwhile. Verify asks the reader these questions in turn and leaves the
 * certificate to CheckSigner. Open and Close keep file_ and path_ in step, and OpenAndVerify goes
 * on holding the file only after a success.
 */
#include "formats/trust/signature_verifier.h"

#include "formats/trust/readers/signed_file_reader.h"
#include "formats/trust/signature/openssl_objects.h"
#include "formats/trust/signer_judge.h"
#include "system/files/file_identity.h"

namespace {

constexpr uint32_t kSignersOwn = 0;

KivBasResult CheckSigner(KivFmwSignedFileReader& reader) {
  uint32_t chain_length = 0;
  KIV_TRY(reader.GetSignerChainLength(chain_length));
  if (chain_length == 0) return BAS_E_INVALID_DATA;

  const KivFmwCertificateInfo* certificate = nullptr;
  KIV_TRY(reader.GetSignerCertificateInfo(kSignersOwn, KivFmwCertificateInfoKind::kEncoding, certificate));
  // The decoded certificate is dropped at once; what counts is that OpenSSL can parse it.
  if (!KivFmwDecodeDer(d2i_X509, certificate->encoding)) return BAS_E_INVALID_DATA;
  // From here the pointer leads to the digest record, which the judge reads.
  KIV_TRY(reader.GetSignerCertificateInfo(kSignersOwn, KivFmwCertificateInfoKind::kDigest, certificate));
  return Succeeded(KivFmwSignerCertificateJudge().AcceptCertificate(*certificate)) ? BAS_OK : BAS_E_INVALID_DATA;
}

}  // namespace

KivBasResult KivFmwFileSignatureVerifier::Verify(KivBasSeekableStream& file) {
  KivBasOwnerPtr<KivFmwSignedFileReader> reader;
  KIV_TRY(KivFmwSignedFileReader::Create(file, reader));
  if (!reader->IsSigned()) return BAS_E_INVALID_DATA;
  KIV_TRY(reader->CheckIntegrity());
  uint64_t time = 0;
  // The time must be readable, but its value plays no part.
  if (!reader->HasTimestamp() || Failed(reader->GetTimestamp(time))) return BAS_E_INVALID_DATA;
  return CheckSigner(*reader);
}

KivBasResult KivFmwFileSignatureVerifier::Open(KivBasStringView path) {
  // Comes first, so that a failed open leaves no earlier file held.
  Close();
  KIV_TRY(file_.Open(path, KivBasFileDisposition::kOpenExisting, KivBasFileAccess::kRead, KivBasFileShare::kRead));
  const KivBasResult named = KivBasGetOpenFilePath(file_.handle(), path_);
  if (Failed(named)) Close();
  return named;
}

void KivFmwFileSignatureVerifier::Close() {
  (void)file_.Close();
  path_.Clear();
}

KivBasResult KivFmwFileSignatureVerifier::OpenAndVerify(KivBasStringView path) {
  KIV_TRY(Open(path));
  const KivBasResult verified = Verify(file_);
  if (Failed(verified)) Close();
  return verified;
}
