/*
 * Reads the headers of a PE file and keeps them twice: as stored, and adjusted to what the Windows
 * loader would use. Load picks a reader by the magic of the optional header, and LoadNtHeaders
 * fills both copies before it normalizes one. The address lookups work on the normalized sections,
 * while EndOfImageData goes back to the stored ones. kind_ is set last, so a value other than
 * kNone means that the headers are in place.
 */
#include "formats/trust/pe/image.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr uint32_t kSectorSize = 512;
constexpr uint32_t kPageSize = 4096;
// The optional header starts at the same place in both layouts, so its magic can be read before
// the kind is known.
constexpr uint32_t kOptionalHeaderOffset = offsetof(IMAGE_NT_HEADERS32, OptionalHeader);

// The 64-bit sum keeps a 32-bit value near its limit from wrapping. With a unit of 512, 513 gives
// 1024. The unit must not be 0, which NormalizeAlignments ensures for both alignments.
uint64_t RoundUp(uint64_t value, uint32_t unit) { return (value + unit - 1) / unit * unit; }

KivFmwPeOptionalHeader ToNeutral(const IMAGE_OPTIONAL_HEADER64& stored) { return {stored, 0}; }

KivFmwPeOptionalHeader ToNeutral(const IMAGE_OPTIONAL_HEADER32& stored) {
  // Up to the stack sizes, the two layouts differ only in the eight bytes of the image base.
  IMAGE_OPTIONAL_HEADER64 wide{};
  // This leaves BaseOfData and the 32-bit base side by side in the wide ImageBase, so the next
  // assignment has to follow it.
  std::memcpy(&wide, &stored, offsetof(IMAGE_OPTIONAL_HEADER32, SizeOfStackReserve));
  wide.ImageBase = stored.ImageBase;
  wide.SizeOfStackReserve = stored.SizeOfStackReserve;
  wide.SizeOfStackCommit = stored.SizeOfStackCommit;
  wide.SizeOfHeapReserve = stored.SizeOfHeapReserve;
  wide.SizeOfHeapCommit = stored.SizeOfHeapCommit;
  wide.LoaderFlags = stored.LoaderFlags;
  wide.NumberOfRvaAndSizes = stored.NumberOfRvaAndSizes;
  std::ranges::copy(stored.DataDirectory, wide.DataDirectory);
  return {wide, stored.BaseOfData};
}

}  // namespace

KivBasResult KivFmwPeImage::Load(bool& is_pe) {
  // Later calls return BAS_OK and answer from kind_, even when the first one failed. Reset makes
  // the next call read again.
  const KivBasResult result = std::exchange(headers_attempted_, true) ? BAS_OK : LoadHeaders();
  is_pe = kind_ != KivFmwPeKind::kNone;
  return result == BAS_E_END_OF_DATA ? BAS_OK : result;
}

KivBasResult KivFmwPeImage::LoadResourceDirectory(bool& has_resources) {
  has_resources = has_resources_;
  bool is_pe = false;
  KIV_TRY(Load(is_pe));
  const uint32_t rva = stored_header_.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE].VirtualAddress;
  if (std::exchange(resources_attempted_, true) || !is_pe || rva == 0) return BAS_OK;

  uint64_t offset = 0;
  bool inside_raw_data = false;
  KIV_TRY(RvaToFileOffset(rva, offset, inside_raw_data));
  const KivBasResult result = readers_.resource_directory.Load(offset);
  has_resources = has_resources_ = Succeeded(result);
  // Unlike in Load, an early end is reported here, since the header has promised a directory.
  return result == BAS_E_END_OF_DATA ? FMW_W_PREMATURE_END : result;
}

void KivFmwPeImage::Reset() { *this = KivFmwPeImage(*readers_.source); }

KivBasResult KivFmwPeImage::FindSectionByRva(uint32_t rva, size_t& index, const IMAGE_SECTION_HEADER*& section) const {
  if (kind_ == KivFmwPeKind::kNone) return BAS_E_INVALIDARG;
  section = std::ranges::find_if(sections_, [rva](const IMAGE_SECTION_HEADER& candidate) {
    // Subtracting after the comparison avoids the sum of address and size, which can wrap:
    // 0xFFFFF000 + 0x2000 would end at 0x1000.
    return rva >= candidate.VirtualAddress && rva - candidate.VirtualAddress < candidate.Misc.VirtualSize;
  });
  index = section - sections_.begin();
  if (index < sections_.Size()) return BAS_OK;
  section = nullptr;
  return FMW_W_MALFORMED_FILE;
}

KivBasResult KivFmwPeImage::RvaToFileOffset(uint32_t rva, uint64_t& offset, bool& inside_raw_data) const {
  size_t index = 0;
  const IMAGE_SECTION_HEADER* section = nullptr;
  if (Succeeded(FindSectionByRva(rva, index, section))) {
    // With a section at 0x2000 whose 0x200 raw bytes start at 0x400, address 0x2150 gives 0x550.
    // Address 0x2300 gives 0x700 but lies behind the raw data, so inside_raw_data is false.
    offset = uint64_t{section->PointerToRawData} + (rva - section->VirtualAddress);
    inside_raw_data = rva - section->VirtualAddress < section->SizeOfRawData;
    return BAS_OK;
  }
  // Outside the sections, only the headers, up to a full page, are mapped one to one; without
  // sections, the whole image is. Before a successful Load the size is 0, so every address is
  // refused.
  const uint64_t mapped_as_stored =
      sections_.IsEmpty() ? header_.SizeOfImage : RoundUp(header_.SizeOfHeaders, kPageSize);
  if (rva >= mapped_as_stored) return FMW_W_MALFORMED_FILE;
  offset = rva;
  inside_raw_data = true;
  return BAS_OK;
}

uint64_t KivFmwPeImage::CheckSumOffset() const {
  return NtHeadersOffset() + offsetof(IMAGE_NT_HEADERS32, OptionalHeader.CheckSum);
}

uint64_t KivFmwPeImage::DataDirectoryOffset(uint32_t index) const {
  // The directories start at 120 in PE32 and at 136 in PE32+, counted from the NT headers. Entry 4
  // of a PE32 file is thus at 120 + 4 * 8 = 152.
  const uint32_t first = kind_ == KivFmwPeKind::kPe32 ? offsetof(IMAGE_NT_HEADERS32, OptionalHeader.DataDirectory)
                                                      : offsetof(IMAGE_NT_HEADERS64, OptionalHeader.DataDirectory);
  return NtHeadersOffset() + first + index * sizeof(IMAGE_DATA_DIRECTORY);
}

uint64_t KivFmwPeImage::EndOfImageData() const {
  const uint64_t end_of_section_table = NtHeadersOffset() + kOptionalHeaderOffset + file_header_.SizeOfOptionalHeader +
                                        sections_.Size() * sizeof(IMAGE_SECTION_HEADER);
  uint64_t end = std::max<uint64_t>(end_of_section_table, stored_header_.SizeOfHeaders);
  // The stored sections count here, because the normalized sizes are rounded up and can reach past
  // the real data.
  for (const IMAGE_SECTION_HEADER& section :
       kind_ == KivFmwPeKind::kPe32 ? readers_.nt32.sections() : readers_.nt64.sections()) {
    if (section.SizeOfRawData != 0) end = std::max(end, uint64_t{section.PointerToRawData} + section.SizeOfRawData);
  }
  return end;
}

KivBasResult KivFmwPeImage::LoadHeaders() {
  KIV_TRY(readers_.dos.Load(0));
  if (readers_.dos.record().e_magic != IMAGE_DOS_SIGNATURE) return BAS_OK;

  uint16_t magic = 0;
  uint32_t done = 0;
  const auto magic_offset = static_cast<int64_t>(NtHeadersOffset() + kOptionalHeaderOffset);
  KIV_TRY(readers_.source->ReadAt(magic_offset, &magic, sizeof(magic), &done));
  // Load turns this into BAS_OK with no PE found.
  if (done == 0) return BAS_E_END_OF_DATA;
  if (done < sizeof(magic)) return BAS_E_READ_FAULT;
  if (magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC) return LoadNtHeaders(readers_.nt32, KivFmwPeKind::kPe32);
  if (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) return LoadNtHeaders(readers_.nt64, KivFmwPeKind::kPe32Plus);
  return BAS_OK;
}

template <typename Reader>
KivBasResult KivFmwPeImage::LoadNtHeaders(Reader& reader, KivFmwPeKind kind) {
  KIV_TRY(reader.Load(NtHeadersOffset()));
  if (reader.record().Signature != IMAGE_NT_SIGNATURE) return BAS_OK;
  KIV_TRY(sections_.Assign(reader.sections()));
  file_header_ = reader.record().FileHeader;
  header_ = stored_header_ = ToNeutral(reader.record().OptionalHeader);

  // The order matters: the later steps divide by the alignments, and CheckImageSize has to see the
  // virtual sizes as stored, before NormalizeSection changes them.
  NormalizeAlignments();
  CheckImageSize();
  for (IMAGE_SECTION_HEADER& section : sections_) NormalizeSection(section);
  kind_ = kind;
  return BAS_OK;
}

void KivFmwPeImage::NormalizeAlignments() {
  const uint32_t file = header_.FileAlignment;
  const uint32_t section = header_.SectionAlignment;
  // Alignments of 0x200 and 0x1000 stay, as do two equal ones of 0x20, but 0x100 with 0x1000 is
  // replaced. Zero is no power of two, so it never gets past this.
  if (std::has_single_bit(file) && std::has_single_bit(section) && (file == section || file % kSectorSize == 0)) return;
  Adjust(header_.FileAlignment, kSectorSize, KivFmwPeAdjustments::kAlignments);
  Adjust(header_.SectionAlignment, kPageSize, KivFmwPeAdjustments::kAlignments);
}

void KivFmwPeImage::CheckImageSize() {
  uint64_t sum = 0;
  for (const IMAGE_SECTION_HEADER& section : sections_) {
    if (sum >= header_.SizeOfImage) break;
    sum += RoundUp(section.Misc.VirtualSize, header_.SectionAlignment);
  }
  if (header_.SizeOfImage < sum) adjustments_ = adjustments_ | KivFmwPeAdjustments::kImageTooSmall;
}

void KivFmwPeImage::NormalizeSection(IMAGE_SECTION_HEADER& section) {
  if (header_.SectionAlignment >= kPageSize) {
    // The start moves down to a sector and the size grows by as much, so the end stays put until
    // it is rounded up. With a file alignment of 0x200, start 0x410 and size 0x200 become 0x400
    // and 0x210, then the end 0x610 becomes 0x800 and the size 0x400.
    const uint32_t excess = section.PointerToRawData % kSectorSize;
    Adjust(section.PointerToRawData, section.PointerToRawData - excess, KivFmwPeAdjustments::kRawStart);
    if (section.SizeOfRawData != 0) {
      Adjust(section.SizeOfRawData, uint64_t{section.SizeOfRawData} + excess, KivFmwPeAdjustments::kRawStart);
    }
    const uint64_t end = RoundUp(uint64_t{section.PointerToRawData} + section.SizeOfRawData, header_.FileAlignment);
    Adjust(section.SizeOfRawData, end - section.PointerToRawData, KivFmwPeAdjustments::kRawEnd);
  }
  DWORD& virtual_size = section.Misc.VirtualSize;
  // This takes the raw size as adjusted above, so it has to come after that block.
  if (virtual_size == 0) {
    virtual_size = section.SizeOfRawData;
    adjustments_ = adjustments_ | KivFmwPeAdjustments::kVirtualSizeFromRaw;
  }
  Adjust(virtual_size, RoundUp(virtual_size, header_.SectionAlignment), KivFmwPeAdjustments::kVirtualEnd);
}

void KivFmwPeImage::Adjust(DWORD& field, uint64_t value, KivFmwPeAdjustments adjustment) {
  if (field == value) return;
  // A value beyond 32 bits is capped, not cut: 0xFFFFF001 rounded up to pages is 0x100000000 and
  // is stored as 0xFFFFFFFF.
  field = static_cast<DWORD>(std::min<uint64_t>(value, UINT32_MAX));
  adjustments_ = adjustments_ | adjustment;
}
