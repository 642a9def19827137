#include "formats/packages/cabinet_reader.h"

#include <algorithm>
#include <utility>

#include "base/paths/path_checks.h"
#include "base/text/text_compare.h"
#include "formats/packages/results.h"
#include "system/files/file_stream.h"

namespace {

constexpr uint16_t kUpdatePackageSetId = 0x494B;
constexpr uint16_t kStored = 0;
// The cabinet format's longest name, in bytes, without its NUL.
constexpr uint32_t kLongestName = 255;

struct BlockHeader {
  uint32_t checksum;
  uint16_t stored_size;
  uint16_t uncompressed_size;
};

template <typename Record>
KivBasResult ReadRecord(KivBasStream& stream, Record& record) {
  return stream.Read(&record, sizeof record);
}

// Whether any two of the spans [first, second) share a point. Sorts them.
template <typename Point>
bool AnyShare(KivBasVector<std::pair<Point, Point>>& spans) {
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.Size(); ++i)
    if (spans[i].first < spans[i - 1].second) return true;
  return false;
}

// A name is read in one piece: the format holds no longer one, and a byte at a time would let a name as long as the
// cabinet take minutes. One that the data ends in, without its NUL, ends there.
KivBasResult ReadName(KivBasSeekableStream& stream, KivBasString& name) {
  uint64_t position = 0;
  KIV_TRY(stream.GetPosition(position));
  char bytes[kLongestName + 1];
  uint32_t done = 0;
  if (const KivBasResult read = stream.ReadAt(position, bytes, sizeof bytes, &done);
      Failed(read) && read != BAS_E_END_OF_DATA)
    return read;
  const KivBasStringViewA rest(bytes, done);
  const size_t length = std::min(rest.FindChar('\0'), rest.Length());
  if (length > kLongestName) return BAS_E_INVALID_DATA;
  KIV_TRY(name.AssignAnsi(rest.Left(length)));
  KIV_TRY(stream.Seek(position + length + 1));
  return KivBasIsSafeRelativeName(name) ? BAS_OK : BAS_E_INVALID_DATA;
}

}  // namespace

KivBasResult KivCabinetReader::Open(KivBasStringView path, KivCheckSetId check_set_id) {
  KIV_TRACE_INFO(logger_, path);
  stream_.Reset();
  files_.Clear();
  files_by_name_.Clear();
  KivBasSharedPtr<KivBasSerializableFileStream> file;
  KIV_TRY(file.MakeShared());
  if (const KivBasResult result = file->OpenForReading(path); Failed(result)) {
    KIV_TRACE_ERROR(logger_, result, path);
    return result;
  }
  return OpenStream(std::move(file), check_set_id);
}

KivBasResult KivCabinetReader::OpenStream(KivBasSharedPtr<KivBasSeekableStream> stream, KivCheckSetId check_set_id) {
  stream_ = std::move(stream);
  const KivBasResult result = ReadHeader(check_set_id);
  if (Failed(result)) {
    KIV_TRACE_ERROR(logger_, result, header_.version);
    files_.Clear();
    files_by_name_.Clear();
  }
  return result;
}

KivBasResult KivCabinetReader::ReadHeader(KivCheckSetId check_set_id) {
  folders_.Clear();
  files_.Clear();
  files_by_name_.Clear();
  uint64_t file_size = 0;
  KIV_TRY(stream_->GetSize(file_size));
  KIV_TRY(stream_->Seek(0));
  KIV_TRY(ReadFixedHeader(check_set_id));
  KIV_TRY(ReadFolderTable());
  KIV_TRY(ReadFileTable());

  // Folders that all point to the same blocks would make a small file fill the memory.
  uint64_t block_count = 0;
  for (const KivCabinetFolder& folder : folders_) block_count += folder.stored.block_count;
  if (block_count * sizeof(BlockHeader) > file_size) return BAS_E_END_OF_DATA;

  for (KivCabinetFolder& folder : folders_) KIV_TRY(ReadDataBlocks(folder, file_size));
  KIV_TRY(CheckFolderRanges());
  KIV_TRY(CheckMemberRanges());
  return IndexNames();
}

// Folders that share blocks, or members that share bytes of a folder, would let a small cabinet stand for any amount
// of data.
KivBasResult KivCabinetReader::CheckFolderRanges() const {
  KivBasVector<std::pair<uint64_t, uint64_t>> spans;
  for (const KivCabinetFolder& folder : folders_) {
    if (folder.blocks.IsEmpty()) continue;
    const KivCabinetDataBlock& last = folder.blocks.Back();
    KIV_TRY(spans.PushBack(std::pair(uint64_t{folder.stored.data_start}, last.position + last.size)));
  }
  return AnyShare(spans) ? BAS_E_INVALID_DATA : BAS_OK;
}

KivBasResult KivCabinetReader::CheckMemberRanges() const {
  using Point = std::pair<uint16_t, uint64_t>;  // A folder, and an offset in its data.
  KivBasVector<std::pair<Point, Point>> spans;
  for (const KivCabinetFileEntry& file : files_) {
    const auto& stored = file.stored;
    if (stored.size == 0) continue;
    if (stored.folder_index >= folders_.Size()) return BAS_E_INVALID_DATA;
    const uint64_t end = uint64_t{stored.offset_in_folder} + stored.size;
    if (end > folders_[stored.folder_index].DataSize()) return BAS_E_END_OF_DATA;
    KIV_TRY(spans.PushBack(
        std::pair(Point(stored.folder_index, stored.offset_in_folder), Point(stored.folder_index, end))));
  }
  return AnyShare(spans) ? BAS_E_INVALID_DATA : BAS_OK;
}

KivBasResult KivCabinetReader::IndexNames() {
  KIV_TRY(files_by_name_.Resize(files_.Size()));
  for (size_t i = 0; i < files_.Size(); ++i) files_by_name_[i] = static_cast<uint16_t>(i);
  std::sort(files_by_name_.begin(), files_by_name_.end(), [this](uint16_t a, uint16_t b) {
    const int order = KivBasCompareTextNoCase(files_[a].name, files_[b].name);
    return order != 0 ? order < 0 : a < b;
  });
  return BAS_OK;
}

KivBasResult KivCabinetReader::ReadFixedHeader(KivCheckSetId check_set_id) {
  header_ = {};
  reserve_ = {};
  KIV_TRY(ReadRecord(*stream_, header_.signature));
  if (header_.signature != KivCabinetFixedHeader::kSignature) return BAS_E_INVALID_DATA;
  KIV_TRY(stream_->Seek(0));
  KIV_TRY(ReadRecord(*stream_, header_));
  if (header_.version != KivCabinetFixedHeader::kVersion) return BAS_E_NOT_SUPPORTED;
  if (header_.flags & (kCabinetHasPrevious | kCabinetHasNext)) return BAS_E_NOT_SUPPORTED;
  if (check_set_id == KivCheckSetId::kYes && header_.set_id != kUpdatePackageSetId) return KIV_E_FOREIGN_CABINET;
  if (header_.flags & kCabinetHasReserve) KIV_TRY(ReadRecord(*stream_, reserve_));
  return stream_->Seek(reserve_.header, KivBasSeekOrigin::kCurrent);
}

KivBasResult KivCabinetReader::ReadFolderTable() {
  while (folders_.Size() < header_.folder_count) {
    KivCabinetFolder folder;
    KIV_TRY(ReadRecord(*stream_, folder.stored));
    if (folder.stored.compression != kStored) return BAS_E_NOT_SUPPORTED;
    KIV_TRY(stream_->Seek(reserve_.folder, KivBasSeekOrigin::kCurrent));
    KIV_TRY(folders_.PushBack(std::move(folder)));
  }
  return BAS_OK;
}

KivBasResult KivCabinetReader::ReadFileTable() {
  while (files_.Size() < header_.file_count) {
    KivCabinetFileEntry file;
    KIV_TRY(ReadRecord(*stream_, file.stored));
    KIV_TRY(ReadName(*stream_, file.name));
    KIV_TRY(files_.PushBack(std::move(file)));
  }
  return BAS_OK;
}

KivBasResult KivCabinetReader::ReadDataBlocks(KivCabinetFolder& folder, uint64_t file_size) {
  uint64_t position = folder.stored.data_start;
  while (folder.blocks.Size() < folder.stored.block_count) {
    BlockHeader header;
    KIV_TRY(stream_->ReadAt(position, &header, sizeof header));
    if (header.stored_size != header.uncompressed_size) return BAS_E_NOT_SUPPORTED;
    const KivCabinetDataBlock block{position + sizeof header + reserve_.data, folder.DataSize(), header.stored_size};
    position = block.position + block.size;
    if (position > file_size) return BAS_E_END_OF_DATA;
    KIV_TRY(folder.blocks.PushBack(block));
  }
  return BAS_OK;
}

const KivCabinetFileEntry* KivCabinetReader::FindFile(KivBasStringView name) const {
  const uint16_t* found = std::lower_bound(files_by_name_.begin(), files_by_name_.end(), name,
                                           [this](uint16_t file, KivBasStringView wanted) {
                                             return KivBasCompareTextNoCase(files_[file].name, wanted) < 0;
                                           });
  if (found == files_by_name_.end() || !KivBasEqualsNoCase(files_[*found].name, name)) return nullptr;
  return &files_[*found];
}

KivBasResult KivCabinetReader::GetFileNames(KivBasStringVector& names, KivCabinetNames which) const {
  for (const KivCabinetFileEntry& file : files_)
    if (which == KivCabinetNames::kAll || FindFile(file.name) == &file) KIV_TRY(names.PushBack(file.name));
  return BAS_OK;
}

KivBasResult KivCabinetReader::GetFileSize(KivBasStringView name, uint32_t& size) const {
  const KivCabinetFileEntry* file = FindFile(name);
  if (!file) return BAS_E_FILE_NOT_FOUND;
  size = file->stored.size;
  return BAS_OK;
}

KivBasResult KivCabinetReader::CheckRange(KivBasStringView name, uint32_t offset, uint32_t count) const {
  const KivCabinetFileEntry* file = FindFile(name);
  if (!file) return BAS_E_FILE_NOT_FOUND;
  const uint64_t end = uint64_t{offset} + count;
  if (end > file->stored.size) return BAS_E_END_OF_DATA;
  if (count == 0) return BAS_OK;
  if (file->stored.folder_index >= folders_.Size()) return BAS_E_INVALID_DATA;
  const uint32_t folder_size = folders_[file->stored.folder_index].DataSize();
  return file->stored.offset_in_folder + end > folder_size ? BAS_E_END_OF_DATA : BAS_OK;
}

// Calls copy(position, size) for each run of the cabinet's bytes that the range consists of.
template <typename Copy>
KivBasResult KivCabinetReader::ExtractRange(KivBasStringView name, uint32_t offset, uint32_t count, Copy copy) {
  KIV_TRY(CheckRange(name, offset, count));
  if (count == 0) return BAS_OK;

  const KivCabinetFileEntry& file = *FindFile(name);
  const auto& blocks = folders_[file.stored.folder_index].blocks;
  const uint32_t start = file.stored.offset_in_folder + offset;
  const auto begins_by_start = [&](const KivCabinetDataBlock& block) { return block.uncompressed_offset <= start; };
  const KivCabinetDataBlock* block = std::partition_point(blocks.begin(), blocks.end(), begins_by_start) - 1;

  for (uint32_t skipped = start - block->uncompressed_offset; count != 0; ++block, skipped = 0) {
    const uint32_t size = std::min(count, block->size - skipped);
    if (size == 0) continue;
    if (const KivBasResult result = copy(block->position + skipped, size); Failed(result)) {
      KIV_TRACE_ERROR(logger_, result, name);
      return result;
    }
    count -= size;
  }
  return BAS_OK;
}

KivBasResult KivCabinetReader::ExtractRangeToBuffer(KivBasStringView name, void* buffer, uint32_t capacity,
                                                    uint32_t offset, uint32_t count) {
  if (capacity < count) return BAS_E_BUFFER_TOO_SMALL;
  if (!buffer) return BAS_E_INVALIDARG;
  auto* next = static_cast<uint8_t*>(buffer);
  return ExtractRange(name, offset, count, [&](uint64_t position, uint32_t size) {
    return stream_->ReadAt(position, std::exchange(next, next + size), size);
  });
}

KivBasResult KivCabinetReader::ExtractRangeToVector(KivBasStringView name, KivBasByteVector& bytes, uint32_t offset,
                                                    uint32_t count) {
  KIV_TRY(CheckRange(name, offset, count));
  KIV_TRY(bytes.Resize(count));
  return count == 0 ? BAS_OK : ExtractRangeToBuffer(name, bytes.Data(), count, offset, count);
}

KivBasResult KivCabinetReader::ExtractRangeToStream(KivBasStringView name, KivBasStream& sink, uint32_t offset,
                                                    uint32_t count) {
  return ExtractRange(name, offset, count, [&](uint64_t position, uint32_t size) {
    KIV_TRY(stream_->Seek(position));
    return BasStreamCopy(sink, *stream_, size);
  });
}

KivBasResult KivCabinetReader::ExtractToBuffer(KivBasStringView name, void* buffer, uint32_t capacity, uint32_t* size) {
  uint32_t count = 0;
  KIV_TRY(GetFileSize(name, count));
  if (size) *size = count;
  return ExtractRangeToBuffer(name, buffer, capacity, 0, count);
}

KivBasResult KivCabinetReader::ExtractToVector(KivBasStringView name, KivBasByteVector& bytes) {
  uint32_t count = 0;
  KIV_TRY(GetFileSize(name, count));
  return ExtractRangeToVector(name, bytes, 0, count);
}

KivBasResult KivCabinetReader::ExtractToStream(KivBasStringView name, KivBasStream& sink) {
  uint32_t count = 0;
  KIV_TRY(GetFileSize(name, count));
  return ExtractRangeToStream(name, sink, 0, count);
}

KivBasResult KivCabinetRangeStream::Read(void* buffer, uint32_t size, uint32_t* done,
                                         KivBasStreamOperation* operation) {
  if (done) *done = 0;
  if (operation) return BAS_E_STREAM_FLAGS;
  const uint32_t count = std::min(size, left_);
  if (count < size && !done) return BAS_E_END_OF_DATA;
  if (count == 0) return size == 0 ? BAS_OK : BAS_E_END_OF_DATA;
  KIV_TRY(cabinet_.ExtractRangeToBuffer(name_, buffer, count, next_, count));
  next_ += count;
  left_ -= count;
  if (done) *done = count;
  return count < size ? BAS_S_PARTIAL_DATA : BAS_OK;
}
