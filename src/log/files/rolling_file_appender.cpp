#include "log/files/rolling_file_appender.h"

#include <algorithm>
#include <functional>

#include "base/paths/path_parts.h"
#include "base/text/text_compare.h"
#include "log/config/section.h"
#include "log/config/vocabulary.h"
#include "log/files/shared_file.h"
#include "log/results.h"
#include "settings.h"
#include "system/files/copy_move.h"
#include "system/files/delete.h"
#include "system/files/directory_enumerator.h"

namespace {

// The index that a rolled name gives after the base name and a dot: decimal digits without a leading zero, from 1.
bool ParseRolledIndex(KivBasStringView name, KivBasStringView base_name, uint32_t& index) {
  if (name.Length() <= base_name.Length() + 1 || !KivBasStartsWithNoCase(name, base_name)) return false;
  const KivBasStringView digits = name.Mid(base_name.Length());
  if (!digits.StartsWith(L".") || digits.Mid(1).StartsWith(L"0")) return false;
  uint64_t value = 0;
  for (const wchar_t digit : digits.Mid(1)) {
    if (digit < L'0' || digit > L'9') return false;
    value = value * 10 + (digit - L'0');
    if (value > UINT32_MAX) return false;
  }
  index = static_cast<uint32_t>(value);
  return true;
}

}  // namespace

KivBasResult KivLogRollingFileAppender::Open() {
  KivBasString path;
  KIV_TRY(PreparePath(path));
  KIV_TRY(OpenLockFile(path));
  return OpenFile(path, KivLogTextFile::Sharing::kAlsoRename);
}

KivBasResult KivLogRollingFileAppender::Append(const KivLogRecord&, KivBasStringView text) {
  KIV_TRY(WriteText(text));
  uint64_t own_size = 0;
  KIV_TRY(file().GetSize(own_size));
  // A negative limit is passed by every record.
  if (size_limit_ >= 0 && own_size <= static_cast<uint64_t>(size_limit_)) return BAS_OK;

  // Whoever rolls, the next record opens the file by its name again. A footer that cannot be written, as on a full
  // disk, must not keep the file open.
  if (Failed(CloseWithFooter())) KIV_TRY(CloseWithoutFooter());
  KivLogRollLock lock(lock_file());
  if (!lock.TryAcquire()) return BAS_OK;

  // A smaller file under the name is the one that followed another process's roll.
  uint64_t named_size = 0;
  return Succeeded(MeasureByName(named_size)) && named_size >= own_size ? Roll() : BAS_OK;
}

KivBasResult KivLogRollingFileAppender::MeasureByName(uint64_t& size) {
  KivBasResult result = Open();
  if (Succeeded(result)) result = file().GetSize(size);
  (void)Close();
  return result;
}

KivBasResult KivLogRollingFileAppender::Roll() {
  KivBasString path;
  KIV_TRY(GetFullPath(path));
  if (files_count_ == 0) {
    (void)KivBasDeleteFile(path);
    return BAS_OK;
  }

  // Only the older files that exist are touched, so a roll takes no longer for a larger count.
  KivBasUInt32Vector rolled;
  (void)ListRolledFiles(1, files_count_, rolled);
  for (const uint32_t index : rolled) (void)(index == files_count_ ? DeleteRolledFile(index) : MoveRolledFileUp(index));

  KivBasString newest;
  KIV_TRY(GetRolledName(1, newest));
  if (const KivBasResult moved = KivBasMoveFile(path, newest, KivBasIfExists::kFail); Failed(moved)) {
    // The limit holds even so.
    (void)KivBasDeleteFile(path);
    return moved;
  }
  (void)handler().RegisterLogFile(newest);
  return BAS_OK;
}

KivBasResult KivLogRollingFileAppender::GetRolledName(uint32_t index, KivBasString& name) const {
  KIV_TRY(GetFullPath(name));
  return name.AppendFormat(L".%u", index);
}

KivBasResult KivLogRollingFileAppender::ListRolledFiles(uint32_t lowest, uint32_t highest,
                                                        KivBasUInt32Vector& indexes) const {
  indexes.Clear();
  KivBasString path;
  KIV_TRY(GetFullPath(path));
  const KivBasStringView base_name = KivBasPathFileNameOf(path);
  KivBasString pattern;
  KIV_TRY(pattern.Concat(base_name, L".*"));
  const auto add = [&](const KivBasDirectoryEntry& entry) {
    uint32_t index = 0;
    const bool fits = ParseRolledIndex(entry.GetName(), base_name, index) && index >= lowest && index <= highest;
    return fits ? indexes.PushBack(index) : BAS_OK;
  };
  KIV_TRY(KivBasForEachDirectoryEntry(KivBasPathParentViewOf(path), pattern, KivBasEntryFilter::kFiles, add));
  std::sort(indexes.begin(), indexes.end(), std::greater<>());
  return BAS_OK;
}

KivBasResult KivLogRollingFileAppender::DeleteRolledFile(uint32_t index) const {
  KivBasString name;
  KIV_TRY(GetRolledName(index, name));
  return LogDeleteFileViaTemp(name);
}

KivBasResult KivLogRollingFileAppender::MoveRolledFileUp(uint32_t index) const {
  KivBasString source;
  KIV_TRY(GetRolledName(index, source));
  KivBasString target;
  KIV_TRY(GetRolledName(index + 1, target));
  return KivBasMoveFile(source, target, KivBasIfExists::kFail);
}

void KivLogRollingFileAppender::ReduceFiles(uint32_t count) {
  if (count >= files_count_) return;
  KivBasUInt32Vector surplus;
  (void)ListRolledFiles(count + 1, files_count_, surplus);
  for (const uint32_t index : surplus) (void)DeleteRolledFile(index);
  files_count_ = count;
}

KivBasResult KivLogRollingFileAppender::Configure(const KivLogConfigSection& section) {
  if (section.Has(kLogKeyAppenderType)) KIV_TRY(RequireType(section, {kType}));
  KIV_TRY(section.ReadNumber(kLogKeySize, size_limit_));
  uint32_t count = files_count_;
  KIV_TRY(section.ReadNumber(kLogKeyFilesCount, count));
  if (count > kSettingLogRolledFilesLimit) return BAS_E_INVALIDARG;
  ReduceFiles(count);
  files_count_ = count;
  return KivLogFileAppenderBase::Configure(section);
}

KivBasResult KivLogRollingFileAppender::SaveConfiguration(KivLogConfigSection& section) const {
  KIV_TRY(section.AddSignedNumber(kLogKeySize, size_limit_));
  KIV_TRY(section.AddNumber(kLogKeyFilesCount, files_count_));
  KIV_TRY(section.SetValue(kLogKeyAppenderType, kType));
  return KivLogFileAppenderBase::SaveConfiguration(section);
}
