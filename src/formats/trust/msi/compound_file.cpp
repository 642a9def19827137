#include "formats/trust/msi/compound_file.h"

#include <algorithm>
#include <cstring>

#include "base/containers/byte_reader.h"
#include "formats/trust/msi/results.h"

namespace {

constexpr uint32_t kHeaderSize = 76;
constexpr uint32_t kFatSectorsInHeader = 109;
constexpr uint32_t kDirEntrySize = 128;
constexpr uint16_t kMinSectorShift = 7;
constexpr uint16_t kMaxSectorShift = 12;
constexpr size_t kMaxDifatSectors = 32;
constexpr uint32_t kFirstChainEnd = 0xFFFFFFFC;
constexpr uint32_t kDefaultWindow = 0x40000;

static_assert(sizeof(KivFmwCompoundDirEntry) == kDirEntrySize);

// An error outweighs a warning. Of two alike the earlier one stands.
KivBasResult MoreSevere(KivBasResult held, KivBasResult next) {
  constexpr int kSeverityShift = 30;
  return ToUnsigned(next) >> kSeverityShift > ToUnsigned(held) >> kSeverityShift ? next : held;
}

KivBasResult RefuseRepeats(const KivBasUInt32Vector& chain) {
  KivBasUInt32Vector sorted;
  KIV_TRY(sorted.Assign(chain));
  std::sort(sorted.begin(), sorted.end());
  return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end() ? BAS_OK : FMW_W_MALFORMED_COMPOUND_FILE;
}

}  // namespace

KivBasResult KivFmwCompoundFileReader::Open() {
  mini_stream_located_ = false;
  KIV_TRY(ReadHeader());
  const KivBasResult difat_result = ReadDifatChain();
  return MoreSevere(difat_result, FirstDirectoryEntry(root_));
}

KivBasResult KivFmwCompoundFileReader::ReadFatEntry(uint32_t sector, uint32_t& next) {
  uint32_t fat_sector = 0;
  KIV_TRY(FindFatSector(sector / EntriesPerSector(), fat_sector));
  if (fat_sector >= kFirstChainEnd) return FMW_W_MALFORMED_COMPOUND_FILE;
  return ReadTableEntry(fat_view_, fat_sector, sector % EntriesPerSector(), next);
}

KivBasResult KivFmwCompoundFileReader::ReadSectorBytes(uint32_t sector, uint32_t offset, uint32_t count,
                                                       void* destination) {
  if (count == 0) return BAS_OK;
  KIV_TRY(view_.Map(SectorOffset(sector), SectorSize()));
  KivBasByteView bytes;
  KIV_TRY(KivBasByteReader(view_.bytes().Left(SectorSize()), FMW_W_PREMATURE_END).Slice(offset, count, bytes));
  std::memcpy(destination, bytes.Data(), count);
  return BAS_OK;
}

KivBasResult KivFmwCompoundFileReader::FirstDirectoryEntry(KivFmwCompoundDirEntry& entry) {
  directory_sector_ = header_.first_directory_sector;
  entry_number_ = 0;
  return directory_sector_ < kFirstChainEnd ? ReadDirectoryEntry(entry) : FMW_W_MALFORMED_COMPOUND_FILE;
}

KivBasResult KivFmwCompoundFileReader::NextDirectoryEntry(KivFmwCompoundDirEntry& entry) {
  if (directory_sector_ >= kFirstChainEnd) return FMW_W_SCAN_FINISHED;
  if (++entry_number_ > file_size_ / kDirEntrySize) return FMW_W_MALFORMED_COMPOUND_FILE;
  if (entry_number_ % (SectorSize() / kDirEntrySize) == 0) KIV_TRY(ReadFatEntry(directory_sector_, directory_sector_));
  return directory_sector_ < kFirstChainEnd ? ReadDirectoryEntry(entry) : FMW_W_SCAN_FINISHED;
}

template <typename Take>
KivBasResult KivFmwCompoundFileReader::ReadRuns(const KivBasVector<Run>& runs, uint32_t window, Take take) {
  for (const Run& run : runs) {
    KivBasByteView piece;
    for (uint32_t done = 0; done < run.size; done += piece.Size()) {
      KIV_TRY(view_.MapExactly(run.offset + done, std::min(window, run.size - done), piece));
      KIV_TRY(take(piece));
    }
  }
  return BAS_OK;
}

KivBasResult KivFmwCompoundFileReader::ReadStream(const KivFmwCompoundDirEntry& entry, KivBasByteVector& bytes,
                                                  uint32_t capacity) {
  bytes.Clear();
  if (entry.size == 0) return BAS_E_END_OF_DATA;
  KivBasVector<Run> runs;
  uint32_t found = 0;
  KIV_TRY(LocateStream(entry, std::min(entry.size, capacity), runs, found));
  KIV_TRY(bytes.Reserve(found));
  return ReadRuns(runs, kDefaultWindow, [&](KivBasByteView piece) { return bytes.Append(piece); });
}

KivBasResult KivFmwCompoundFileReader::HashStream(const KivFmwCompoundDirEntry& entry, KivFmwDigest& digest,
                                                  uint32_t run_limit) {
  KivBasVector<Run> runs;
  uint32_t found = 0;
  KIV_TRY(LocateStream(entry, entry.size, runs, found));
  if (found < entry.size) return BAS_E_READ_FAULT;
  const uint32_t window = run_limit == 0 ? kDefaultWindow : std::clamp(run_limit, SectorSize(), kDefaultWindow);
  return ReadRuns(runs, window,
                  [&](KivBasByteView piece) { return Succeeded(digest.Update(piece)) ? BAS_OK : BAS_E_INVALID_DATA; });
}

KivBasResult KivFmwCompoundFileReader::ReadHeader() {
  static_assert(sizeof(Header) == kHeaderSize);
  KIV_TRY(source_.GetSize(file_size_));
  if (file_size_ < kHeaderSize) return FMW_W_MALFORMED_COMPOUND_FILE;
  KIV_TRY(view_.Map(0, kHeaderSize));
  KIV_TRY(KivBasByteReader(view_.bytes(), FMW_W_MALFORMED_COMPOUND_FILE).Read(header_));
  const bool sound = header_.sector_shift >= kMinSectorShift && header_.sector_shift <= kMaxSectorShift &&
                     header_.mini_sector_shift <= header_.sector_shift;
  return sound ? BAS_OK : FMW_W_MALFORMED_COMPOUND_FILE;
}

KivBasResult KivFmwCompoundFileReader::ReadDifatChain() {
  difat_sectors_.Clear();
  // Some writers say "none" with a 0.
  for (uint32_t sector = header_.first_difat_sector; sector != 0 && sector < kFirstChainEnd;) {
    if (difat_sectors_.Size() == kMaxDifatSectors) return FMW_W_MALFORMED_COMPOUND_FILE;
    KIV_TRY(difat_sectors_.PushBack(sector));
    KIV_TRY(ReadSectorBytes(sector, SectorSize() - sizeof(sector), sizeof(sector), &sector));
  }
  return BAS_OK;
}

KivBasResult KivFmwCompoundFileReader::ReadTableEntry(KivFmwMappedView& cache, uint32_t sector, uint32_t index,
                                                      uint32_t& value) {
  KIV_TRY(cache.Map(SectorOffset(sector), SectorSize()));
  if (cache.available() < SectorSize()) return FMW_W_PREMATURE_END;
  return KivBasByteReader(cache.bytes()).ReadAt(uint64_t{index} * sizeof(value), value);
}

KivBasResult KivFmwCompoundFileReader::FindFatSector(uint32_t index, uint32_t& sector) {
  if (index < kFatSectorsInHeader) {
    KIV_TRY(difat_view_.Map(kHeaderSize, kFatSectorsInHeader * sizeof(sector)));
    return KivBasByteReader(difat_view_.bytes(), FMW_W_PREMATURE_END).ReadAt(index * sizeof(sector), sector);
  }
  // The last entry of a DIFAT sector names the next one.
  const uint32_t per_sector = EntriesPerSector() - 1;
  const uint32_t block = (index - kFatSectorsInHeader) / per_sector;
  if (block >= difat_sectors_.Size()) return FMW_W_MALFORMED_COMPOUND_FILE;
  return ReadTableEntry(difat_view_, difat_sectors_[block], (index - kFatSectorsInHeader) % per_sector, sector);
}

KivBasResult KivFmwCompoundFileReader::ReadDirectoryEntry(KivFmwCompoundDirEntry& entry) {
  KIV_TRY(view_.Map(SectorOffset(directory_sector_), SectorSize()));
  const uint64_t offset = uint64_t{entry_number_} * kDirEntrySize % SectorSize();
  KIV_TRY(KivBasByteReader(view_.bytes(), FMW_W_MALFORMED_COMPOUND_FILE).ReadAt(offset, entry));
  entry.number = entry_number_;
  return BAS_OK;
}

KivBasResult KivFmwCompoundFileReader::FollowChain(NextLink next, uint32_t start, uint64_t limit,
                                                   KivBasUInt32Vector& chain) {
  chain.Clear();
  for (uint32_t sector = start; sector < kFirstChainEnd && chain.Size() < limit;) {
    KIV_TRY(chain.PushBack(sector));
    if (chain.Size() < limit) KIV_TRY((this->*next)(sector, sector));
  }
  return RefuseRepeats(chain);
}

KivBasResult KivFmwCompoundFileReader::LocateMiniStream() {
  if (mini_stream_located_) return BAS_OK;
  // One more than the file has, so that a loop through all of them shows.
  const uint64_t limit = (file_size_ >> header_.sector_shift) + 1;
  KIV_TRY(FollowChain(&KivFmwCompoundFileReader::ReadFatEntry, root_.start_sector, limit, mini_stream_sectors_));
  KIV_TRY(
      FollowChain(&KivFmwCompoundFileReader::ReadFatEntry, header_.first_mini_fat_sector, limit, mini_fat_sectors_));
  mini_stream_located_ = true;
  return BAS_OK;
}

KivBasResult KivFmwCompoundFileReader::ReadMiniFatEntry(uint32_t mini_sector, uint32_t& next) {
  const uint32_t index = mini_sector / EntriesPerSector();
  if (index >= mini_fat_sectors_.Size()) return BAS_E_END_OF_DATA;
  const KivBasResult result =
      ReadTableEntry(mini_fat_view_, mini_fat_sectors_[index], mini_sector % EntriesPerSector(), next);
  return result == FMW_W_PREMATURE_END ? FMW_W_MALFORMED_COMPOUND_FILE : result;
}

KivBasResult KivFmwCompoundFileReader::FindMiniSector(uint32_t mini_sector, uint64_t& offset) const {
  const uint64_t position = uint64_t{mini_sector} << header_.mini_sector_shift;
  const uint64_t index = position >> header_.sector_shift;
  if (index >= mini_stream_sectors_.Size()) return BAS_E_END_OF_DATA;
  offset = SectorOffset(mini_stream_sectors_[static_cast<size_t>(index)]) + position % SectorSize();
  return BAS_OK;
}

KivBasResult KivFmwCompoundFileReader::LocateStream(const KivFmwCompoundDirEntry& entry, uint32_t wanted,
                                                    KivBasVector<Run>& runs, uint32_t& found) {
  if (entry.start_sector >= kFirstChainEnd) return BAS_E_END_OF_DATA;
  if (entry.size > file_size_) return FMW_W_MALFORMED_COMPOUND_FILE;
  const bool is_mini = entry.size < header_.mini_stream_cutoff;
  if (is_mini) KIV_TRY(LocateMiniStream());
  const uint32_t unit = is_mini ? 1u << header_.mini_sector_shift : SectorSize();
  const NextLink next = is_mini ? &KivFmwCompoundFileReader::ReadMiniFatEntry : &KivFmwCompoundFileReader::ReadFatEntry;
  KivBasUInt32Vector chain;
  KIV_TRY(FollowChain(next, entry.start_sector, (uint64_t{wanted} + unit - 1) / unit, chain));

  found = 0;
  for (const uint32_t sector : chain) {
    Run run{SectorOffset(sector), std::min(unit, wanted - found)};
    if (is_mini) KIV_TRY(FindMiniSector(sector, run.offset));
    if (run.offset + run.size > file_size_) return BAS_E_END_OF_DATA;
    found += run.size;
    if (!runs.IsEmpty() && runs.Back().offset + runs.Back().size == run.offset) {
      runs.Back().size += run.size;
    } else {
      KIV_TRY(runs.PushBack(run));
    }
  }
  return BAS_OK;
}
