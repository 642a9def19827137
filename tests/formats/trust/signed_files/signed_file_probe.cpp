// Reports what the readers and the verifier make of each file.

#include "formats/trust/openssl_library.h"
#include "formats/trust/pe/version_resource.h"
#include "formats/trust/readers/signed_file_reader.h"
#include "formats/trust/signature_verifier.h"
#include "tests/support/cases.h"

namespace {

const KivFmwOpenSslLibrary openssl;

void ReportSignature(KivFmwSignedFileReader& reader) {
  Report("integrity", reader.CheckIntegrity());
  if (uint32_t length = 0; Succeeded(reader.GetSignerChainLength(length))) Report("chain", length);

  KivBasMemoryStream algorithm;
  KivBasMemoryStream digest;
  if (Succeeded(reader.CopyIndirectDigest(algorithm, digest))) {
    std::string text = "x";
    for (const uint8_t byte : digest.Bytes()) text += {"0123456789abcdef"[byte / 16], "0123456789abcdef"[byte % 16]};
    Report("digest", text);
  }

  const KivFmwPayloadType zip[] = {kPayloadZip};
  if (bool found = false; Succeeded(reader.ContainsPayload(zip, KivFmwHeaderRule::kApply, found))) Report("zip", found);
}

void ReportVersion(KivBasSeekableStream& file) {
  KivFmwVersionResource resource;
  KivFmwFileVersion version;
  KivBasResult result = resource.LoadFrom(file);
  if (Succeeded(result)) result = resource.GetFileVersion(version);
  if (Failed(result)) return Report("version", result);
  Report("version", std::to_string(version.major) + '.' + std::to_string(version.minor) + '.' +
                        std::to_string(version.build) + '.' + std::to_string(version.revision));
}

void Judge(KivBasSeekableStream& file) {
  KivBasOwnerPtr<KivFmwSignedFileReader> reader;
  Report("open", KivFmwSignedFileReader::Create(file, reader));
  if (reader) ReportSignature(*reader);
  Report("verdict", KivFmwFileSignatureVerifier::Verify(file));
  ReportVersion(file);
}

}  // namespace

int wmain() { return JudgeCases(Judge); }
