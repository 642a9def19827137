/*
 * Finds the certificate table of a PE file, checks its place and hashes the image around it.
 * LocateSignature stores the offsets and sizes that ContainsPayload, CheckContent and
 * SignatureOffset work from, so it has to run before them.
 */
#include "formats/trust/readers/pe_reader.h"

#include <algorithm>

#include "base/streams/memory_stream.h"
#include "formats/trust/payload/scanner.h"
#include "formats/trust/pe/image.h"
#include "formats/trust/pe/image_hash.h"
#include "formats/trust/ranged_digest.h"

namespace {

enum class CertificateType : uint16_t { kX509 = 1, kSignedData = 2 };

// The start of an entry of the certificate table.
struct CertificateEntry {
  uint32_t length;
  uint16_t revision;
  CertificateType type;
  uint8_t data[4];
};

}  // namespace

KivBasResult KivFmwPeFileReader::CopyIndirectDigest(KivBasMemoryStream& algorithm_out, KivBasMemoryStream& digest_out) {
  KIV_TRY(KivFmwSignedFileReader::CopyIndirectDigest(algorithm_out, digest_out));
  KivBasByteView digest;
  KIV_TRY(ComputeFileDigest(digest));
  KIV_TRY(digest_out.SetSize(digest.Size()));
  return digest_out.Write(digest.Data(), digest.Size());
}

KivBasResult KivFmwPeFileReader::ContainsPayload(std::span<const KivFmwPayloadType> types, KivFmwHeaderRule rule,
                                                 bool& contains) {
  // Under this rule, a table that starts below the header bound counts as payload without a scan.
  contains = table_size_ != 0 && rule == KivFmwHeaderRule::kApply && table_offset_ < header_bound_;
  if (contains || table_size_ == 0 || types.empty()) return BAS_OK;

  KivFmwPayloadScanner scanner(source(), SignatureOffset(), table_size_);
  while (!contains) {
    KivFmwPayloadType found = kPayloadNone;
    const KivBasResult result = scanner.Scan(found);
    // The scanner reports its normal end as a failure code, which here means that no wanted type
    // was found. Types not asked for just let the scan go on.
    if (Failed(result)) return result == FMW_W_SCAN_FINISHED ? BAS_OK : result;
    contains = std::ranges::find(types, found) != types.end();
  }
  return BAS_OK;
}

KivBasResult KivFmwPeFileReader::LocateSignature() {
  KivFmwPeImage image(source());
  bool is_pe = false;
  KIV_TRY(image.Load(is_pe));
  if (!is_pe) return FMW_W_UNSUPPORTED_FILE;

  const IMAGE_DATA_DIRECTORY& table = image.header().DataDirectory[IMAGE_DIRECTORY_ENTRY_SECURITY];
  // Without a table, table_size_ stays 0 and ContainsPayload finds nothing.
  if (table.VirtualAddress == 0 || table.Size == 0) return BAS_OK;
  // The image is gone when this method returns, so the numbers that later checks need are kept in
  // members. This entry holds a file offset, not an image address.
  table_offset_ = table.VirtualAddress;
  table_size_ = table.Size;
  header_bound_ =
      image.NtHeadersOffset() + sizeof(IMAGE_NT_HEADERS32::Signature) + image.file_header().SizeOfOptionalHeader;
  end_of_image_data_ = image.EndOfImageData();

  CertificateEntry entry{};
  KIV_TRY(source().GetSize(file_size_));
  if (table_offset_ + sizeof(entry) > file_size_) return BAS_OK;
  KIV_TRY(source().ReadAt(static_cast<int64_t>(table_offset_), &entry, sizeof(entry)));
  if (entry.type != CertificateType::kX509 && entry.type != CertificateType::kSignedData) {
    return FMW_W_MALFORMED_SIGNATURE;
  }
  return ParseSignature(source(), SignatureOffset());
}

// The digest leaves the table out wherever it lies, so one that was moved into the image could carry code.
KivBasResult KivFmwPeFileReader::CheckContent() {
  // If the image data ends at 0x8000, a table there of 0x1200 bytes passes in a file of 0x9200
  // bytes. One byte more at the end of the file fails.
  const bool ends_the_file = table_offset_ >= end_of_image_data_ && table_offset_ + table_size_ == file_size_;
  if (!ends_the_file || SignatureOffset() + SignatureLength() > file_size_) return BAS_E_INVALID_DATA;
  return KivFmwSignedFileReader::CheckContent();
}

KivBasResult KivFmwPeFileReader::DigestContent(KivFmwDigest& digest) {
  return KivFmwPeImageHash(source(), digest, KivFmwRangedDigest::kFastWindow);
}

// The fields before the data take 8 bytes, so a table at 0x8000 has its signature at 0x8008.
uint64_t KivFmwPeFileReader::SignatureOffset() const { return table_offset_ + offsetof(CertificateEntry, data); }
