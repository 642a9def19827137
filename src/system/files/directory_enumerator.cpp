#include "system/files/directory_enumerator.h"

#include "base/native/counted_string.h"
#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"
#include "system/files/open_file.h"

namespace {

constexpr size_t kBatchSize = 4096;

// Room for the longest name that a record may have.
struct SingleRecord {
  FILE_BOTH_DIR_INFORMATION record;
  wchar_t rest_of_name[MAX_PATH];
};

template <size_t kCapacity>
KivBasResult CopyName(const wchar_t* name, size_t byte_count, wchar_t (&copy)[kCapacity]) {
  const size_t length = byte_count / sizeof(wchar_t);
  if (length >= kCapacity) return BAS_E_BUFFER_TOO_SMALL;
  KivBasCopyElements(copy, name, length);
  copy[length] = L'\0';
  return BAS_OK;
}

KivBasResult CopyRecord(const FILE_BOTH_DIR_INFORMATION& listed, KivBasDirectoryRecord& record) {
  record.attributes = listed.FileAttributes;
  record.ea_size = listed.EaSize;
  record.size = listed.EndOfFile;
  record.times = {listed.CreationTime, listed.LastWriteTime, listed.LastAccessTime, listed.ChangeTime};
  KIV_TRY(CopyName(listed.FileName, listed.FileNameLength, record.name));
  return CopyName(listed.ShortName, listed.ShortNameLength, record.short_name);
}

FILE_BOTH_DIR_INFORMATION& RecordAt(KivBasByteVector& batch, size_t offset) {
  return *reinterpret_cast<FILE_BOTH_DIR_INFORMATION*>(batch.Data() + offset);
}

// The last record of a batch that was cut short may be incomplete.
KivBasResult DropLastRecord(KivBasByteVector& batch) {
  FILE_BOTH_DIR_INFORMATION* previous = nullptr;
  for (size_t offset = 0; RecordAt(batch, offset).NextEntryOffset != 0; offset += previous->NextEntryOffset)
    previous = &RecordAt(batch, offset);
  if (!previous) return BAS_E_BUFFER_TOO_SMALL;
  previous->NextEntryOffset = 0;
  return BAS_OK;
}

}  // namespace

KivBasResult KivBasDirectoryEnumerator::Open(KivBasStringView directory, KivBasStringView pattern,
                                             KivBasEntryFilter filter) {
  Close();
  KivBasString path;
  KIV_TRY(path.Assign(directory));
  KivBasHandle handle;
  KIV_TRY(KivBasOpenFile(path, SYNCHRONIZE | FILE_LIST_DIRECTORY, FILE_SHARE_READ_WRITE,
                         FILE_OPEN_FOR_BACKUP_INTENT | FILE_SYNCHRONOUS_IO_NONALERT | FILE_DIRECTORY_FILE, handle));
  const KivBasResult result = Adopt(std::move(handle), pattern, filter);
  directory_ = std::move(path);
  return result;
}

KivBasResult KivBasDirectoryEnumerator::Adopt(KivBasHandle directory, KivBasStringView pattern,
                                              KivBasEntryFilter filter) {
  Close();
  KIV_TRY(pattern_.Assign(pattern.IsEmpty() ? L"*" : pattern));
  directory_.Clear();
  handle_ = std::move(directory);
  filter_ = filter;
  const KivBasResult result = First();
  if (Failed(result)) Close();
  return result;
}

void KivBasDirectoryEnumerator::Close() {
  handle_.Reset();
  batch_ = {};
  has_current_ = false;
  at_first_ = false;
}

KivBasResult KivBasDirectoryEnumerator::Next(KivBasDirectoryEntry& entry) const {
  return has_current_ ? entry.Assign(directory_, current_) : BAS_E_NO_MORE_ITEMS;
}

KivBasResult KivBasDirectoryEnumerator::MoveNext() {
  at_first_ = false;
  if (!has_current_) return BAS_S_NO_MORE_ITEMS;
  do {
    if (const KivBasResult result = ReadRecord(); result != BAS_OK) {
      has_current_ = false;
      batch_ = {};
      return result;
    }
  } while (!CurrentPassesFilter());
  return BAS_OK;
}

KivBasResult KivBasDirectoryEnumerator::Reset() {
  if (!at_first_ && handle_) KIV_TRY(First());
  return has_current_ ? BAS_OK : BAS_S_NO_MORE_ITEMS;
}

KivBasResult KivBasDirectoryEnumerator::First() {
  has_current_ = false;
  cursor_ = 0;
  UNICODE_STRING pattern{};
  KIV_TRY(BasCountedStringOf(pattern_, pattern));

  SingleRecord single{};
  IO_STATUS_BLOCK io_status{};
  const NTSTATUS status = ZwQueryDirectoryFile(handle(), nullptr, nullptr, nullptr, &io_status, &single, sizeof(single),
                                               FileBothDirectoryInformation, TRUE, &pattern, TRUE);
  const KivBasResult result = NtResult(status);
  // A scan that is restarted reports "no more files" where the first one reports "no such file".
  if (result != BAS_E_FILE_NOT_FOUND && status != STATUS_NO_MORE_FILES) {
    KIV_TRY(result);
    KIV_TRY(CopyRecord(single.record, current_));
    has_current_ = true;
    if (!CurrentPassesFilter()) KIV_TRY(MoveNext());
  }
  at_first_ = true;
  return has_current_ ? BAS_OK : BAS_S_NO_MORE_ITEMS;
}

KivBasResult KivBasDirectoryEnumerator::ReadBatch() {
  KIV_TRY(batch_.Resize(kBatchSize));
  IO_STATUS_BLOCK io_status{};
  const NTSTATUS status = ZwQueryDirectoryFile(handle(), nullptr, nullptr, nullptr, &io_status, batch_.Data(),
                                               kBatchSize, FileBothDirectoryInformation, FALSE, nullptr, FALSE);
  if (status == STATUS_NO_MORE_FILES) return BAS_S_NO_MORE_ITEMS;
  return status == STATUS_BUFFER_OVERFLOW ? DropLastRecord(batch_) : NtResult(status);
}

KivBasResult KivBasDirectoryEnumerator::ReadRecord() {
  if (cursor_ == 0) {
    if (const KivBasResult result = ReadBatch(); result != BAS_OK) return result;
  }
  const FILE_BOTH_DIR_INFORMATION& record = RecordAt(batch_, cursor_);
  cursor_ = record.NextEntryOffset == 0 ? 0 : cursor_ + record.NextEntryOffset;
  return CopyRecord(record, current_);
}

bool KivBasDirectoryEnumerator::CurrentPassesFilter() const {
  using enum KivBasEntryFilter;
  const KivBasFileBasicInfo info{current_.attributes};
  if (info.IsReparsePoint() && !HasFlag(filter_, kLinks)) return false;
  if (!info.IsDirectory()) return HasFlag(filter_, kFiles);
  if (!HasFlag(filter_, kDirectories)) return false;

  const KivBasStringView name = current_.name;
  if (name == L".") return HasFlag(filter_, kOwnDot);
  return name != L".." || HasFlag(filter_, kParentDots);
}

KivBasResult KivBasOpenDirectoryEnumerator(KivBasStringView directory, KivBasStringView pattern,
                                           KivBasEntryFilter filter, KivBasOwnerPtr<KivBasDirWalker>& walker) {
  KivBasOwnerPtr<KivBasDirWalker> opened;
  KIV_TRY(opened.Create());
  const KivBasResult result = opened->enumerator().Open(directory, pattern, filter);
  if (Succeeded(result)) walker = std::move(opened);
  return result;
}

KivBasResult KivBasDirectoryWalk::Run(KivBasStringView path, KivBasDirectoryEntry& entry) {
  if (path.IsEmpty()) return BAS_E_INVALIDARG;
  KivBasStringView parent;
  KivBasStringView name;
  KivBasString full_path;
  if (Failed(KivBasPathParentView(path, parent, name))) {
    if (path.IsAbsolutePath()) return BAS_E_INVALIDARG;
    KIV_TRY(KivBasGetFullPath(path, full_path));
    if (Failed(KivBasPathParentView(full_path, parent, name))) return BAS_E_INVALIDARG;
  }

  KivBasDirectoryEnumerator enumerator;
  KIV_TRY(enumerator.Open(parent, name, KivBasEntryFilter::kAll));
  return enumerator.HasCurrent() ? enumerator.Next(entry) : BAS_E_FILE_NOT_FOUND;
}
