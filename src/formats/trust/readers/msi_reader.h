/*
 * Leaves the package format to KivFmwMsiPackage, which supplies the signature and feeds the
 * content to the digest. The signature's bytes and the stream over them are members, so they last
 * as long as the reader.
 */
#pragma once

#include "base/streams/memory_stream.h"
#include "formats/trust/msi/package.h"
#include "formats/trust/readers/signed_file_reader.h"

// A Windows Installer package, whose signature is one of its streams.
class KivFmwMsiSignatureReader final : public KivFmwSignedFileReader {
 public:
  explicit KivFmwMsiSignatureReader(KivBasSeekableStream& source)
      : KivFmwSignedFileReader(source, FMW_W_UNKNOWN_DIGEST), package_(source) {}

 private:
  KivBasResult LocateSignature() override;
  KivBasResult DigestContent(KivFmwDigest& digest) override { return package_.DigestContent(digest); }

  KivFmwMsiPackage package_;
  KivBasByteVector signature_bytes_;
  KivBasMemoryStream signature_stream_;
};
