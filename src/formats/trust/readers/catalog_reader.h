#pragma once

#include "formats/trust/readers/signed_file_reader.h"

// A catalog: a signature that holds what it signs, a list of trusted files.
class KivFmwPkcs7FileReader final : public KivFmwSignedFileReader {
 public:
  // Looks no further than the type of the signed content.
  static bool IsCatalog(KivBasSeekableStream& source);

  explicit KivFmwPkcs7FileReader(KivBasSeekableStream& source) : KivFmwSignedFileReader(source) {}

 private:
  KivBasResult LocateSignature() override { return ParseSignature(source(), 0); }
  KivBasResult CheckContent() override;
  KivBasResult DigestContent(KivFmwDigest&) override { return BAS_E_NOT_AVAILABLE; }
};
