#pragma once

// Readers for the structures of a PE file, as they are stored. Each borrows a stream and serves one thread at a time.

#include <optional>

#include "base/containers/vector.h"
#include "base/native/windows.h"
#include "base/streams/seekable_stream.h"
#include "formats/trust/results.h"

// Reads at least `least` bytes, else BAS_E_END_OF_DATA. What the file lacks of `size` is zero.
KivBasResult KivFmwPeReadPadded(KivBasSeekableStream& source, uint64_t offset, void* buffer, uint32_t size,
                                uint32_t least);

// One record, of which the file must hold the first kLeast bytes. Loading from the same offset again does nothing.
template <typename Record, uint32_t kLeast = sizeof(Record)>
class KivFmwPeRecordReader {
 public:
  void Bind(KivBasSeekableStream& source) {
    source_ = &source;
    offset_.reset();
  }

  KivBasResult Load(uint64_t offset) {
    if (!source_) return BAS_E_NOT_FOUND;
    if (offset_ == offset) return BAS_OK;
    offset_.reset();
    KIV_TRY(KivFmwPeReadPadded(*source_, offset, &record_, sizeof(record_), kLeast));
    KIV_TRY(LoadTable(offset));
    offset_ = offset;
    return BAS_OK;
  }

  const Record& record() const { return record_; }

 protected:
  virtual KivBasResult LoadTable(uint64_t /*record_offset*/) { return BAS_OK; }

  template <typename Entry>
  KivBasResult ReadTable(uint64_t offset, uint32_t count, uint32_t most, KivBasVector<Entry>& table) {
    if (count > most) return FMW_W_MALFORMED_FILE;
    KIV_TRY(table.Resize(count));
    const uint32_t size = count * sizeof(Entry);
    return count == 0 ? BAS_OK : KivFmwPeReadPadded(*source_, offset, table.Data(), size, size);
  }

 private:
  KivBasSeekableStream* source_ = nullptr;
  std::optional<uint64_t> offset_;
  Record record_{};
};

using KivFmwPeSections = KivBasVector<IMAGE_SECTION_HEADER>;

// The NT headers and the section table behind them.
template <typename Headers, uint32_t kLeast>
class KivFmwPeNtHeadersReader final : public KivFmwPeRecordReader<Headers, kLeast> {
 public:
  const KivFmwPeSections& sections() const { return sections_; }

 private:
  static constexpr uint32_t kMostSections = 255;

  KivBasResult LoadTable(uint64_t record_offset) override {
    const IMAGE_FILE_HEADER& file = this->record().FileHeader;
    const uint64_t offset = record_offset + offsetof(Headers, OptionalHeader) + file.SizeOfOptionalHeader;
    return this->ReadTable(offset, file.NumberOfSections, kMostSections, sections_);
  }

  KivFmwPeSections sections_;
};

class KivFmwPeResourceDirectoryReader final : public KivFmwPeRecordReader<IMAGE_RESOURCE_DIRECTORY> {
 public:
  // The named ones, then those with an id.
  const KivBasVector<IMAGE_RESOURCE_DIRECTORY_ENTRY>& entries() const { return entries_; }

 private:
  KivBasResult LoadTable(uint64_t record_offset) override;

  KivBasVector<IMAGE_RESOURCE_DIRECTORY_ENTRY> entries_;
};

using KivFmwPeDosHeaderReader = KivFmwPeRecordReader<IMAGE_DOS_HEADER, offsetof(IMAGE_DOS_HEADER, e_ovno)>;
using KivFmwPeNtHeaders32Reader =
    KivFmwPeNtHeadersReader<IMAGE_NT_HEADERS32, offsetof(IMAGE_NT_HEADERS32, OptionalHeader.Subsystem)>;
using KivFmwPeNtHeaders64Reader =
    KivFmwPeNtHeadersReader<IMAGE_NT_HEADERS64, offsetof(IMAGE_NT_HEADERS64, OptionalHeader.DataDirectory)>;
using KivFmwPeResourceDataEntryReader = KivFmwPeRecordReader<IMAGE_RESOURCE_DATA_ENTRY>;

// All the readers for one file.
struct KivFmwPeHeaderReaders {
  void Bind(KivBasSeekableStream& stream);

  KivBasSeekableStream* source = nullptr;
  KivFmwPeDosHeaderReader dos;
  KivFmwPeNtHeaders32Reader nt32;
  KivFmwPeNtHeaders64Reader nt64;
  KivFmwPeResourceDirectoryReader resource_directory;
  KivFmwPeResourceDataEntryReader resource_data;
};
