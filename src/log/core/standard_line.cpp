/*
 * Renders a record as one standard log line and caches the computer name which that line needs.
 * Every conversion that can fail runs before the output is formatted, so an early failure leaves
 * it untouched. The name is looked up and published under a spin lock, then served from static
 * storage.
 */
#include "log/core/standard_line.h"

#include <iterator>

#include "base/format/number_writer.h"
#include "base/sync/spin_lock.h"
#include "base/time/date_time.h"
#include "system/identity/machine.h"

namespace {

// Plain storage, since records may be written while the module's statics are being destroyed.
struct HostName {
  static constexpr size_t kLongest = 255;

  KivBasSpinLock lock;
  wchar_t storage[kLongest] = {};
  KivBasStringView text;
};

// Constant initialization makes this usable before any dynamic initializer has run.
constinit HostName host_name;

}  // namespace

KivBasResult LogGetHostName(KivBasStringView& name) {
  KivBasSpinLockGuard guard(host_name.lock);
  if (host_name.text.IsEmpty()) {
    KivBasString computer_name;
    KIV_TRY(KivBasGetComputerName(computer_name));
    const KivBasStringView kept = computer_name.View().Left(HostName::kLongest);
    KivBasCopyElements(host_name.storage, kept.Data(), kept.Length());
    // The view must point at the static storage, because computer_name ends with this block while
    // callers keep the view after the lock is released.
    host_name.text = {host_name.storage, kept.Length()};
  }
  name = host_name.text;
  return BAS_OK;
}

KivBasResult LogFormatStandardLine(const KivLogRecord& record, KivBasString& out) {
  KivBasDateTime time;
  KIV_TRY(time.FromFileTime(record.time));
  KivBasString time_text;
  KIV_TRY(time.Format(KivBasTimeStyle::kLog, time_text));
  KivBasStringView host;
  KIV_TRY(LogGetHostName(host));

  KivBasString revision;
  // A revision text wins over the number, which is used only when the text is empty.
  KIV_TRY(record.revision.text.IsEmpty() ? revision.Format(L"%d", record.revision.number)
                                         : revision.Assign(record.revision.text));
  const KivLogOrigin& origin = record.origin;
  // Placeholders keep these slots filled: without a file id the line has ID:MISSINGFILEID, and an
  // empty message gives MSG:*.
  return out.Format(L"[%s] %s %s %s PID:%d THID:%d ID:%s:%d.%d.%s.%d MSG:%s", record.logger_name,
                    LogSeverityName(origin.level), time_text, host, record.process_id, record.thread_id,
                    origin.file_id.IsEmpty() ? L"MISSINGFILEID" : origin.file_id, origin.line, origin.build, revision,
                    origin.product_id, record.message.IsEmpty() ? L"*" : record.message.View());
}
