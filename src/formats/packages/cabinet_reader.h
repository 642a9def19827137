#pragma once

#include "base/object/shared_ptr.h"
#include "base/streams/seekable_stream.h"
#include "base/text/string.h"
#include "formats/cabinet_header.h"
#include "log/trace.h"

// Whether only a cabinet with the set id of our update packages is accepted.
enum class KivCheckSetId : bool { kNo, kYes };

// Which names of the members are listed: all, or only those that no member before has, as the others cannot be read.
enum class KivCabinetNames : bool { kAll, kFirstOfEach };

// The records of a cabinet file that the reader keeps.
struct KivCabinetDataBlock {
  uint64_t position;  // Of its data, in the cabinet.
  uint32_t uncompressed_offset;
  uint16_t size;
};

struct KivCabinetFolder {
  uint32_t DataSize() const { return blocks.IsEmpty() ? 0 : blocks.Back().uncompressed_offset + blocks.Back().size; }

  struct {
    uint32_t data_start;
    uint16_t block_count;
    uint16_t compression;
  } stored;
  KivBasVector<KivCabinetDataBlock> blocks;
};

struct KivCabinetFileEntry {
  struct {
    uint32_t size;
    uint32_t offset_in_folder;
    uint16_t folder_index;
    uint16_t date;
    uint16_t time;
    uint16_t attributes;
  } stored;
  KivBasString name;
};

// Reads a single cabinet whose folders are stored without compression, for one thread at a time. Member names are
// compared without case and found through an index, and of two members of one name the first counts. A cabinet does not
// open with a name that could leave its folder, with a member that passes the end of its folder's data
// (BAS_E_END_OF_DATA), or with two members or two folders that share bytes (BAS_E_INVALID_DATA), so that no byte is
// read for two members.
class KivCabinetReader : public KivBasRefObject {
 public:
  explicit KivCabinetReader(KivNamedLogger logger) : logger_(logger) {}

  KivBasResult Open(KivBasStringView path, KivCheckSetId check_set_id);
  KivBasResult OpenStream(KivBasSharedPtr<KivBasSeekableStream> stream, KivCheckSetId check_set_id);

  // Appends them, in the cabinet's order.
  KivBasResult GetFileNames(KivBasStringVector& names, KivCabinetNames which = KivCabinetNames::kAll) const;
  KivBasResult GetFileSize(KivBasStringView name, uint32_t& size) const;
  bool HasFile(KivBasStringView name) const { return FindFile(name) != nullptr; }

  // `size` is stored also when the capacity is too small.
  KivBasResult ExtractToBuffer(KivBasStringView name, void* buffer, uint32_t capacity, uint32_t* size = nullptr);
  KivBasResult ExtractToVector(KivBasStringView name, KivBasByteVector& bytes);
  KivBasResult ExtractToStream(KivBasStringView name, KivBasStream& sink);

  // A range that the member or the cabinet does not hold gives BAS_E_END_OF_DATA, before anything is allocated.
  KivBasResult CheckRange(KivBasStringView name, uint32_t offset, uint32_t count) const;
  KivBasResult ExtractRangeToBuffer(KivBasStringView name, void* buffer, uint32_t capacity, uint32_t offset,
                                    uint32_t count);
  KivBasResult ExtractRangeToVector(KivBasStringView name, KivBasByteVector& bytes, uint32_t offset, uint32_t count);
  KivBasResult ExtractRangeToStream(KivBasStringView name, KivBasStream& sink, uint32_t offset, uint32_t count);

 private:
  KivBasResult ReadHeader(KivCheckSetId check_set_id);
  KivBasResult ReadFixedHeader(KivCheckSetId check_set_id);
  KivBasResult ReadFolderTable();
  KivBasResult ReadFileTable();
  KivBasResult ReadDataBlocks(KivCabinetFolder& folder, uint64_t file_size);
  KivBasResult CheckFolderRanges() const;
  KivBasResult CheckMemberRanges() const;
  KivBasResult IndexNames();

  const KivCabinetFileEntry* FindFile(KivBasStringView name) const;
  template <typename Copy>
  KivBasResult ExtractRange(KivBasStringView name, uint32_t offset, uint32_t count, Copy copy);

  KivNamedLogger logger_;
  KivBasSharedPtr<KivBasSeekableStream> stream_;
  KivCabinetFixedHeader header_{};
  KivCabinetReserveSizes reserve_{};
  KivBasVector<KivCabinetFolder> folders_;
  KivBasVector<KivCabinetFileEntry> files_;
  KivBasVector<uint16_t> files_by_name_;  // Indexes into files_; those of one name in the cabinet's order.
};

// Reads a range of a member from its start on, piece by piece, for a decoder that pulls its input. The reader, and the
// text of the name, must outlive it.
class KivCabinetRangeStream final : public KivBasStream {
 public:
  KivCabinetRangeStream(KivCabinetReader& cabinet, KivBasStringView name, uint32_t offset, uint32_t count)
      : cabinet_(cabinet), name_(name), next_(offset), left_(count) {}

  bool IsOpen() const override { return true; }
  bool IsAsync() const override { return false; }
  bool CanRead() const override { return true; }

  KivBasResult Read(void* buffer, uint32_t size, uint32_t* done = nullptr,
                    KivBasStreamOperation* operation = nullptr) override;
  KivBasResult Write(const void*, uint32_t, uint32_t* = nullptr, KivBasStreamOperation* = nullptr) override {
    return BAS_E_NOT_AVAILABLE;
  }

 private:
  KivCabinetReader& cabinet_;
  KivBasStringView name_;
  uint32_t next_;
  uint32_t left_;
};
