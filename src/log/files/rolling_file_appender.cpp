#include "log/files/rolling_file_appender.h"

#include "log/config/section.h"
#include "log/config/vocabulary.h"
#include "log/files/shared_file.h"
#include "log/results.h"
#include "system/files/copy_move.h"
#include "system/files/delete.h"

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
  if (own_size <= static_cast<uint64_t>(size_limit_)) return BAS_OK;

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

  // Any of the older files may be missing.
  (void)DeleteRolledFile(files_count_);
  for (uint32_t index = files_count_ - 1; index > 0; --index) (void)MoveRolledFileUp(index);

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
  for (; files_count_ > count; --files_count_) (void)DeleteRolledFile(files_count_);
}

KivBasResult KivLogRollingFileAppender::Configure(const KivLogConfigSection& section) {
  if (section.Has(kLogKeyAppenderType)) KIV_TRY(RequireType(section, {kType}));
  KIV_TRY(section.ReadNumber(kLogKeySize, size_limit_));
  uint32_t count = files_count_;
  KIV_TRY(section.ReadNumber(kLogKeyFilesCount, count));
  ReduceFiles(count);
  files_count_ = count;
  return KivLogFileAppenderBase::Configure(section);
}

KivBasResult KivLogRollingFileAppender::SaveConfiguration(KivLogConfigSection& section) const {
  KIV_TRY(section.AddNumber(kLogKeySize, size_limit_));
  KIV_TRY(section.AddNumber(kLogKeyFilesCount, files_count_));
  KIV_TRY(section.SetValue(kLogKeyAppenderType, kType));
  return KivLogFileAppenderBase::SaveConfiguration(section);
}
