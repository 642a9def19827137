#pragma once

#include "base/containers/byte_reader.h"
#include "formats/cabinet_header.h"
#include "formats/trust/digest.h"
#include "formats/trust/mapped_view.h"

// Reads as much of a cabinet as its signature needs: the header's reserve says where, behind the cabinet, that lies.
// The source must outlive the reader, which serves one thread at a time.
class KivCabinetHeaderReader {
 public:
  explicit KivCabinetHeaderReader(KivBasSeekableStream& source) : view_(source) {}

  // The rest needs this to have succeeded.
  KivBasResult Read();

  bool HasSignature() const { return descriptor_.size != 0; }
  KivBasResult GetSignatureOffset(uint64_t& offset) const;
  // BAS_E_INVALID_DATA unless the file is the cabinet, then its signature, and nothing more.
  KivBasResult DigestCabinet(KivFmwDigest& digest);

 private:
  struct SignatureDescriptor {
    uint32_t offset;
    uint32_t size;
    uint32_t unused[2];
  };

  KivBasResult ReadReserve(KivBasByteReader& reader);
  KivBasResult CheckNames();

  KivFmwMappedView view_;
  uint64_t file_size_ = 0;
  KivCabinetFixedHeader header_{};
  // The part of the reserve that is signed: a length, and that many bytes.
  KivBasByteVector signed_reserve_;
  SignatureDescriptor descriptor_{};
  uint32_t reserve_end_ = 0;
};
