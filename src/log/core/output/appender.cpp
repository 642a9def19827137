#include "log/core/output/appender.h"

#include "log/config/section.h"
#include "log/config/vocabulary.h"
#include "log/results.h"

KivBasResult KivLogAppender::Init(KivBasStringView name, KivLogRecordHandler& handler) {
  KIV_TRY(name_.Assign(name));
  handler_ = &handler;
  return lock_.Initialize();
}

void KivLogAppender::SetLayout(const KivLogLayout& layout) {
  KivBasCsGuard guard(lock_);
  layout_ = &layout;
}

KivBasResult KivLogAppender::AppendRecord(const KivLogRecord& record) {
  KivBasCsGuard guard(lock_);
  if (!layout_ || record.origin.level < break_severity_) return BAS_OK;
  KIV_TRY(layout_->Format(record, line_));
  KIV_TRY(OpenWithHeader());
  return Append(record, line_);
}

KivBasResult KivLogAppender::OpenWithHeader() {
  KivBasCsGuard guard(lock_);
  if (open_) return BAS_OK;
  KIV_TRY(Open());
  open_ = true;
  return layout_ && !layout_->Header().IsEmpty() ? WriteText(layout_->Header()) : BAS_OK;
}

KivBasResult KivLogAppender::CloseWithFooter() {
  KivBasCsGuard guard(lock_);
  if (!open_) return BAS_OK;
  if (layout_ && !layout_->Footer().IsEmpty()) KIV_TRY(WriteText(layout_->Footer()));
  return CloseWithoutFooter();
}

KivBasResult KivLogAppender::CloseWithoutFooter() {
  KIV_TRY(Close());
  open_ = false;
  return BAS_OK;
}

KivBasResult KivLogAppender::FinishLocked() {
  KivBasCsGuard guard(lock_);
  return Finish();
}

KivBasResult KivLogAppender::ConfigureLocked(const KivLogConfigSection& section) {
  KivBasCsGuard guard(lock_);
  // Finishing also lets go of a lock file, which would not be that of a new file name.
  KIV_TRY(Finish());
  return Configure(section);
}

KivBasResult KivLogAppender::Configure(const KivLogConfigSection& section) {
  break_severity_ = LogSeverityFromName(section.ValueOr(kLogKeyBreakSeverity, LogSeverityName(KivLogLevel::kAll)));
  return BAS_OK;
}

KivBasResult KivLogAppender::SaveConfiguration(KivLogConfigSection& section) const {
  KIV_TRY(section.SetValue(kLogKeyBreakSeverity, LogSeverityName(break_severity_)));
  return section.SetValue(kLogKeyType, kLogTypeAppender);
}

KivBasResult KivLogAppender::RequireType(const KivLogConfigSection& section,
                                         std::initializer_list<KivBasStringView> types) {
  KivBasStringView named_type;
  KIV_TRY(section.GetValue(kLogKeyAppenderType, named_type));
  for (const KivBasStringView type : types) {
    if (type == named_type) return BAS_OK;
  }
  return LOG_E_WRONG_APPENDER_TYPE;
}
