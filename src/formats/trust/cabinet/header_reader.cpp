#include "formats/trust/cabinet/header_reader.h"

#include <algorithm>
#include <cstddef>

#include "formats/trust/ranged_digest.h"

namespace {

constexpr uint32_t kLongestStart = sizeof(KivCabinetFixedHeader) + sizeof(KivCabinetReserveSizes) + UINT16_MAX;
// A cabinet's and its disk's.
constexpr uint32_t kNamesPerNeighbour = 2;

}  // namespace

KivBasResult KivCabinetHeaderReader::Read() {
  signed_reserve_.Clear();
  descriptor_ = {};
  KIV_TRY(view_.source()->GetSize(file_size_));
  KIV_TRY(view_.Map(0, kLongestStart));

  KivBasByteReader reader(view_.bytes(), BAS_E_END_OF_DATA);
  KIV_TRY(reader.ReadAt(0, header_.signature));
  if (header_.signature != KivCabinetFixedHeader::kSignature) return BAS_E_INVALID_DATA;
  KIV_TRY(reader.Read(header_));
  if (header_.flags & kCabinetHasReserve) KIV_TRY(ReadReserve(reader));
  reserve_end_ = reader.Position();
  return CheckNames();
}

KivBasResult KivCabinetHeaderReader::GetSignatureOffset(uint64_t& offset) const {
  if (!HasSignature()) return BAS_E_INVALID_DATA;
  if (uint64_t{descriptor_.offset} + descriptor_.size > file_size_) return BAS_E_END_OF_DATA;
  offset = descriptor_.offset;
  return BAS_OK;
}

KivBasResult KivCabinetHeaderReader::DigestCabinet(KivFmwDigest& digest) {
  // The descriptor is not signed. An area inside the cabinet would displace its data and leave the digest as it was.
  if (HasSignature() && descriptor_.offset != header_.cabinet_size) return BAS_E_INVALID_DATA;
  if (uint64_t{header_.cabinet_size} + descriptor_.size != file_size_) return BAS_E_INVALID_DATA;

  KIV_TRY(digest.Update(KivBasBytesOfValue(header_.signature)));
  KIV_TRY(digest.Update(KivBasBytesOfValue(header_).Mid(offsetof(KivCabinetFixedHeader, cabinet_size))));
  KIV_TRY(digest.Update(signed_reserve_));
  KivFmwRangedDigest rest(view_, KivFmwRangedDigest::kFastWindow);
  KIV_TRY(rest.Exclude(0, reserve_end_));
  return rest.Run(header_.cabinet_size, digest);
}

KivBasResult KivCabinetHeaderReader::ReadReserve(KivBasByteReader& reader) {
  KivCabinetReserveSizes sizes{};
  KivBasByteView bytes;
  KIV_TRY(reader.Read(sizes));
  KIV_TRY(reader.ReadBytes(sizes.header, bytes));

  KivBasByteReader reserve(bytes);
  uint16_t data_size = 0;
  uint16_t descriptor_size = 0;
  if (Failed(reserve.Read(data_size, descriptor_size))) return BAS_OK;
  KivBasByteView data;
  KIV_TRY(reserve.ReadBytes(data_size, data));
  if (reserve.Remaining() < descriptor_size) return BAS_E_INVALID_DATA;
  KIV_TRY(signed_reserve_.Append(KivBasBytesOfValue(data_size)));
  KIV_TRY(signed_reserve_.Append(data));
  return descriptor_size == sizeof(descriptor_) ? reserve.Read(descriptor_) : BAS_OK;
}

// The names of the neighbours in a set end the header. They are digested with the rest of the file.
KivBasResult KivCabinetHeaderReader::CheckNames() {
  if (reserve_end_ >= file_size_) return BAS_E_END_OF_DATA;
  uint32_t names = 0;
  if (header_.flags & kCabinetHasPrevious) names += kNamesPerNeighbour;
  if (header_.flags & kCabinetHasNext) names += kNamesPerNeighbour;

  uint64_t end = reserve_end_;
  while (names > 0) {
    KIV_TRY(view_.Map(end, KivFmwMappedView::kSmallestWindow));
    const KivBasByteView bytes = view_.bytes();
    for (size_t i = 0; i < bytes.Size() && names > 0; ++i, ++end) {
      if (bytes[i] == 0) --names;
    }
  }
  return end <= header_.cabinet_size ? BAS_OK : BAS_E_INVALID_DATA;
}
