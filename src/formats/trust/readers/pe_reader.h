#pragma once

#include "formats/trust/readers/signed_file_reader.h"

// A program or library, whose signature is the first entry of its certificate table.
class KivFmwPeFileReader final : public KivFmwSignedFileReader {
 public:
  explicit KivFmwPeFileReader(KivBasSeekableStream& source) : KivFmwSignedFileReader(source) {}

  // Gives the digest of the file as it is, not the signed one.
  KivBasResult CopyIndirectDigest(KivBasMemoryStream& algorithm_out, KivBasMemoryStream& digest_out) override;
  KivBasResult ContainsPayload(std::span<const KivFmwPayloadType> types, KivFmwHeaderRule rule,
                               bool& contains) override;

 private:
  KivBasResult LocateSignature() override;
  KivBasResult CheckContent() override;
  KivBasResult DigestContent(KivFmwDigest& digest) override;

  uint64_t SignatureOffset() const;

  uint64_t file_size_ = 0;
  uint64_t table_offset_ = 0;
  uint32_t table_size_ = 0;
  uint64_t header_bound_ = 0;
  uint64_t end_of_image_data_ = 0;
};
