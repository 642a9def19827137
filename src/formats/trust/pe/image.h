#pragma once

#include "base/enum_flags.h"
#include "formats/trust/pe/header_readers.h"

enum class KivFmwPeKind : uint32_t { kNone, kPe32, kPe32Plus };

// Where the normalized headers differ from those in the file, or the file contradicts itself.
enum class KivFmwPeAdjustments : uint32_t {
  kNone = 0,
  kAlignments = 0x01,
  kImageTooSmall = 0x02,
  kRawStart = 0x04,
  kRawEnd = 0x08,
  kVirtualSizeFromRaw = 0x10,
  kVirtualEnd = 0x20,
};
KIV_ENUM_FLAGS(KivFmwPeAdjustments);

// The optional header of either kind: that of PE32+, and the one field that it lacks.
struct KivFmwPeOptionalHeader : IMAGE_OPTIONAL_HEADER64 {
  uint32_t base_of_data;
};

// The headers of a PE file, both as they are stored and as the Windows loader would take them. The stream must outlive
// the object, which serves one thread at a time.
class KivFmwPeImage {
 public:
  explicit KivFmwPeImage(KivBasSeekableStream& source) { readers_.Bind(source); }

  // Each reads once. A file of another kind, or one too short for its headers, is no failure.
  KivBasResult Load(bool& is_pe);
  KivBasResult LoadResourceDirectory(bool& has_resources);
  void Reset();

  // Both give FMW_W_MALFORMED_FILE for an address outside the image.
  KivBasResult FindSectionByRva(uint32_t rva, size_t& index, const IMAGE_SECTION_HEADER*& section) const;
  KivBasResult RvaToFileOffset(uint32_t rva, uint64_t& offset, bool& inside_raw_data) const;

  KivFmwPeKind kind() const { return kind_; }
  KivFmwPeAdjustments adjustments() const { return adjustments_; }
  const IMAGE_FILE_HEADER& file_header() const { return file_header_; }
  const KivFmwPeOptionalHeader& header() const { return header_; }
  const KivFmwPeOptionalHeader& stored_header() const { return stored_header_; }
  const KivFmwPeSections& sections() const { return sections_; }
  KivFmwPeHeaderReaders& readers() { return readers_; }

  // Places in the file.
  uint64_t NtHeadersOffset() const { return static_cast<uint32_t>(readers_.dos.record().e_lfanew); }
  uint64_t CheckSumOffset() const;
  uint64_t DataDirectoryOffset(uint32_t index) const;
  // Behind the headers and the data of every section.
  uint64_t EndOfImageData() const;

 private:
  KivBasResult LoadHeaders();
  template <typename Reader>
  KivBasResult LoadNtHeaders(Reader& reader, KivFmwPeKind kind);
  void NormalizeAlignments();
  void CheckImageSize();
  void NormalizeSection(IMAGE_SECTION_HEADER& section);
  void Adjust(DWORD& field, uint64_t value, KivFmwPeAdjustments adjustment);

  KivFmwPeHeaderReaders readers_;
  KivFmwPeKind kind_ = KivFmwPeKind::kNone;
  bool headers_attempted_ = false;
  bool resources_attempted_ = false;
  bool has_resources_ = false;
  KivFmwPeAdjustments adjustments_ = KivFmwPeAdjustments::kNone;
  IMAGE_FILE_HEADER file_header_{};
  KivFmwPeOptionalHeader header_{};
  KivFmwPeOptionalHeader stored_header_{};
  KivFmwPeSections sections_;
};
