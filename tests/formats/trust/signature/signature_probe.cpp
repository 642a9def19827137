// Parses, checks and describes bare PKCS #7 signatures.

#include "formats/trust/openssl_library.h"
#include "formats/trust/signature/content_info.h"
#include "tests/support/cases.h"

namespace {

using Kind = KivFmwCertificateInfoKind;
using GetInfo = KivBasResult (KivFmwPkcs7ContentInfo::*)(uint32_t, Kind, const KivFmwCertificateInfo*&);

const KivFmwOpenSslLibrary openssl;

std::string Hex(KivBasByteView bytes) {
  std::string text = "x";
  for (const uint8_t byte : bytes) text += {"0123456789abcdef"[byte >> 4], "0123456789abcdef"[byte & 15]};
  return text;
}

std::string Narrow(const KivBasString& text) { return {text.begin(), text.end()}; }

// The subjects, each with whether its certificate was verified.
std::string Chain(KivFmwPkcs7ContentInfo& signature, GetInfo get_info) {
  std::string text;
  const KivFmwCertificateInfo* info = nullptr;
  for (uint32_t i = 0; Succeeded((signature.*get_info)(i, Kind::kText, info)); ++i)
    text += Narrow(info->subject) + (info->verified ? "!" : "?");
  return text;
}

void DescribeSigner(KivFmwPkcs7ContentInfo& signature) {
  const KivFmwCertificateInfo* info = nullptr;
  if (Succeeded(signature.GetSignerCertificateInfo(0, Kind::kDigest, info))) Report("sha256", Hex(info->digest));
  if (Succeeded(signature.GetSignerCertificateInfo(0, Kind::kEncoding, info))) Report("der", Hex(info->encoding));
  if (Succeeded(signature.GetSignerCertificateInfo(0, Kind::kText, info))) {
    Report("issuer", Narrow(info->issuer));
    Report("serial", Narrow(info->serial_number));
  }
  Report("kind3", signature.GetSignerCertificateInfo(0, Kind{3}, info));

  KivBasMemoryStream block;
  KivFmwAsn1AlgorithmIdentifier* algorithm = nullptr;
  if (Succeeded(signature.DecryptSignerSignature(block, algorithm))) Report("block", Hex(block.Bytes()));
}

void Judge(KivBasSeekableStream& file) {
  KivFmwPkcs7ContentInfo signature(file, 0);
  const KivBasResult parsed = signature.ParseAtViewChecked();
  Report("parse", parsed);
  if (Failed(parsed)) return;
  Report("stamp", signature.VerifyCountersignature());
  Report("signer", signature.VerifySigner());
  Report("chain", Chain(signature, &KivFmwPkcs7ContentInfo::GetSignerCertificateInfo));
  Report("stamp_chain", Chain(signature, &KivFmwPkcs7ContentInfo::GetCountersignerCertificateInfo));

  bool stamped = false;
  uint64_t time = 0;
  Report("find_time", signature.HasTimestamp(stamped));
  Report("get_time", signature.GetTimestamp(time));
  if (stamped) Report("time", time);

  KivBasMemoryStream algorithm;
  KivBasMemoryStream digest;
  Report("indirect", signature.CopyIndirectDigest(algorithm, digest));
  Report("digest", Hex(algorithm.Bytes()) + Hex(digest.Bytes()));
  DescribeSigner(signature);
}

}  // namespace

int wmain() { return JudgeCases(Judge); }
