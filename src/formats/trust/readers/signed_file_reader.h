#pragma once

#include <optional>
#include <span>

#include "formats/trust/digest.h"
#include "formats/trust/payload/payload_type.h"
#include "formats/trust/signature/content_info.h"

enum class KivFmwSignedFileType : uint32_t { kNone = 0, kCompoundFile = 4, kPe = 8, kCatalog = 0x10, kCabinet = 0x20 };

// Whether a certificate table that lies among the headers counts as a payload.
enum class KivFmwHeaderRule { kIgnore, kApply };

// The signature of a file of any kind that can carry one. It shows whether the file is as it was signed and by whom,
// not whether that signer is to be trusted. The source must outlive the reader, which serves one thread at a time.
class KivFmwSignedFileReader {
 public:
  static KivBasResult DetectType(KivBasSeekableStream& source, KivFmwSignedFileType& type);
  // The reader is open. A file without a signature is no failure; one of no known kind is FMW_W_UNSUPPORTED_FILE.
  static KivBasResult Create(KivBasSeekableStream& source, KivBasOwnerPtr<KivFmwSignedFileReader>& reader);

  virtual ~KivFmwSignedFileReader() = default;

  KivBasResult Open();
  bool IsSigned() const { return open_ && signature_; }
  // The first answer is kept.
  KivBasResult CheckIntegrity();

  // See KivFmwPkcs7ContentInfo.
  KivBasResult GetSignerChainLength(uint32_t& length);
  KivBasResult GetCountersignerChainLength(uint32_t& length);
  KivBasResult GetSignerCertificateInfo(uint32_t index, KivFmwCertificateInfoKind kind,
                                        const KivFmwCertificateInfo*& info);
  KivBasResult GetCountersignerCertificateInfo(uint32_t index, KivFmwCertificateInfoKind kind,
                                               const KivFmwCertificateInfo*& info);
  bool HasTimestamp();
  KivBasResult GetTimestamp(uint64_t& file_time);
  virtual KivBasResult CopyIndirectDigest(KivBasMemoryStream& algorithm_out, KivBasMemoryStream& digest_out);

  // The digest of the file as it is now, by the signature's algorithm. The bytes stay the reader's.
  KivBasResult ComputeFileDigest(KivBasByteView& digest);

  // Whether something of one of those types hides in the part of a PE file that its signature does not cover.
  virtual KivBasResult ContainsPayload(std::span<const KivFmwPayloadType> types, KivFmwHeaderRule rule, bool& contains);

 protected:
  // `unknown_digest` is this kind's answer to an algorithm that the library lacks.
  explicit KivFmwSignedFileReader(KivBasSeekableStream& source, KivBasResult unknown_digest = BAS_E_INVALID_DATA)
      : source_(source), unknown_digest_(unknown_digest) {}

  // Calls ParseSignature, unless the file has none.
  virtual KivBasResult LocateSignature() = 0;
  // Runs once the signature has been found sound. By default it compares the signed digest with the file's.
  virtual KivBasResult CheckContent();
  virtual KivBasResult DigestContent(KivFmwDigest& digest) = 0;

  KivBasResult ParseSignature(KivBasSeekableStream& stream, uint64_t offset);
  uint64_t SignatureLength() const { return signature_->GetTotalLength(); }
  KivBasSeekableStream& source() const { return source_; }

 private:
  KivBasResult RequireSignature() const;
  KivBasResult CheckSignatureAndContent();

  KivBasSeekableStream& source_;
  const KivBasResult unknown_digest_;
  bool open_ = false;
  KivBasOwnerPtr<KivFmwPkcs7ContentInfo> signature_;
  std::optional<KivFmwDigestValue> file_digest_;
  std::optional<KivBasResult> integrity_;
};
