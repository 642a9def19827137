#pragma once

#include "formats/trust/digest.h"
#include "formats/trust/mapped_view.h"

enum class KivFmwCompoundObject : uint8_t { kStorage = 1, kStream = 2, kRoot = 5 };

// A directory entry as it is stored, but for its last field.
struct KivFmwCompoundDirEntry {
  static constexpr uint32_t kNone = 0xFFFFFFFF;

  wchar_t name[32];
  uint16_t name_length;
  KivFmwCompoundObject type;
  uint8_t colour;
  uint32_t left_sibling;
  uint32_t right_sibling;
  uint32_t child;
  uint8_t class_id[16];
  uint32_t state_bits;
  uint32_t creation_time[2];
  uint32_t modification_time[2];
  uint32_t start_sector;
  uint32_t size;
  // The entry's place in the directory, in place of the size's upper half, which is not used.
  uint32_t number;
};

// Reads a compound file, such as a Windows Installer package, in place. A chain that loops, or a stream larger than the
// file, gives FMW_W_MALFORMED_COMPOUND_FILE. The source must outlive the reader, which serves one thread at a time.
class KivFmwCompoundFileReader {
 public:
  explicit KivFmwCompoundFileReader(KivBasSeekableStream& source)
      : source_(source), view_(source), fat_view_(source), difat_view_(source), mini_fat_view_(source) {}

  // The file's signature is for the caller to test. Nothing else may be called until this has succeeded.
  KivBasResult Open();
  uint64_t file_size() const { return file_size_; }

  KivBasResult ReadFatEntry(uint32_t sector, uint32_t& next);
  KivBasResult ReadSectorBytes(uint32_t sector, uint32_t offset, uint32_t count, void* destination);

  // The entries in the order in which they are stored. FMW_W_SCAN_FINISHED follows the last.
  KivBasResult FirstDirectoryEntry(KivFmwCompoundDirEntry& entry);
  KivBasResult NextDirectoryEntry(KivFmwCompoundDirEntry& entry);

  // A chain that ends early only shortens the copy.
  KivBasResult ReadStream(const KivFmwCompoundDirEntry& entry, KivBasByteVector& bytes, uint32_t capacity = UINT32_MAX);
  // Here it gives BAS_E_READ_FAULT. `run_limit` is the most that is read at once, or 0 for the default.
  KivBasResult HashStream(const KivFmwCompoundDirEntry& entry, KivFmwDigest& digest, uint32_t run_limit = 0);

 private:
  struct Header {
    uint8_t signature_and_versions[30];
    uint16_t sector_shift;
    uint16_t mini_sector_shift;
    uint8_t unused[14];
    uint32_t first_directory_sector;
    uint32_t transaction;
    uint32_t mini_stream_cutoff;
    uint32_t first_mini_fat_sector;
    uint32_t mini_fat_sectors;
    uint32_t first_difat_sector;
    uint32_t difat_sectors;
  };

  // Bytes of a stream that lie side by side in the file.
  struct Run {
    uint64_t offset;
    uint32_t size;
  };

  using NextLink = KivBasResult (KivFmwCompoundFileReader::*)(uint32_t sector, uint32_t& next);

  uint32_t SectorSize() const { return 1u << header_.sector_shift; }
  uint32_t EntriesPerSector() const { return SectorSize() / sizeof(uint32_t); }
  uint64_t SectorOffset(uint32_t sector) const { return uint64_t{sector + 1} << header_.sector_shift; }

  KivBasResult ReadHeader();
  KivBasResult ReadDifatChain();
  KivBasResult ReadTableEntry(KivFmwMappedView& cache, uint32_t sector, uint32_t index, uint32_t& value);
  KivBasResult FindFatSector(uint32_t index, uint32_t& sector);
  KivBasResult ReadDirectoryEntry(KivFmwCompoundDirEntry& entry);

  KivBasResult FollowChain(NextLink next, uint32_t start, uint64_t limit, KivBasUInt32Vector& chain);
  KivBasResult LocateMiniStream();
  KivBasResult ReadMiniFatEntry(uint32_t mini_sector, uint32_t& next);
  KivBasResult FindMiniSector(uint32_t mini_sector, uint64_t& offset) const;
  KivBasResult LocateStream(const KivFmwCompoundDirEntry& entry, uint32_t wanted, KivBasVector<Run>& runs,
                            uint32_t& found);
  template <typename Take>
  KivBasResult ReadRuns(const KivBasVector<Run>& runs, uint32_t window, Take take);

  KivBasSeekableStream& source_;
  KivFmwMappedView view_;
  // Each holds the sector of its table that was last used.
  KivFmwMappedView fat_view_;
  KivFmwMappedView difat_view_;
  KivFmwMappedView mini_fat_view_;
  uint64_t file_size_ = 0;
  Header header_{};
  KivFmwCompoundDirEntry root_{};
  KivBasUInt32Vector difat_sectors_;
  KivBasUInt32Vector mini_fat_sectors_;
  KivBasUInt32Vector mini_stream_sectors_;
  bool mini_stream_located_ = false;
  uint32_t directory_sector_ = 0;
  uint32_t entry_number_ = 0;
};
