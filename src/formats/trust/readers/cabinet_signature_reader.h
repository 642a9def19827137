/*
 * Connects one cabinet header reader to two steps of the signed file reader: it locates the
 * signature and also feeds the content to the digest. Both read from the same stream.
 */
#pragma once

#include "formats/trust/cabinet/header_reader.h"
#include "formats/trust/readers/signed_file_reader.h"

// A cabinet, whose signature follows its data.
class KivFmwCabinetSignatureReader final : public KivFmwSignedFileReader {
 public:
  explicit KivFmwCabinetSignatureReader(KivBasSeekableStream& source)
      : KivFmwSignedFileReader(source), header_(source) {}

 private:
  KivBasResult LocateSignature() override;
  KivBasResult DigestContent(KivFmwDigest& digest) override { return header_.DigestCabinet(digest); }

  KivCabinetHeaderReader header_;
};
