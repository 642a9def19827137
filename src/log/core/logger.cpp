#include "log/core/logger.h"

#include "log/config/configuration.h"
#include "log/config/vocabulary.h"
#include "log/core/output/appender.h"
#include "log/results.h"

namespace {

KivBasResult AsWarning(KivBasResult failure) {
  constexpr uint32_t kSeverityShift = 30;
  constexpr uint32_t kCodeMask = (1u << kSeverityShift) - 1;
  return KivBasResult{static_cast<uint32_t>(KivBasSeverity::kWarning) << kSeverityShift |
                      (ToUnsigned(failure) & kCodeMask)};
}

}  // namespace

KivBasResult KivLogger::SetName(KivLogRecordHandler& handler, KivBasStringView name) {
  if (name.Contains(L' ')) return LOG_E_BAD_LOGGER_NAME;
  KIV_TRY(name_.Assign(name));
  handler_ = &handler;
  return lock_.Initialize();
}

KivBasResult KivLogger::LogNoProduct(KivLogOrigin origin, uint32_t revision, const KivLogMessage& message) {
  origin.product_id = 0;
  return Log(origin, revision, message);
}

KivBasResult KivLogger::LogV(const KivLogOrigin& origin, KivLogRevision revision, const KivLogMessage& message) {
  KivLogRecord record;
  KIV_TRY(record.Fill(name_, flags_, origin, revision, message));
  return handler_->HandleRecord(*this, record);
}

void KivLogger::SetLevel(KivLogLevel level) {
  level_ = level;
  for (auto& [component, child] : children_) {
    if (child->IsAdditive()) child->SetLevel(level);
  }
}

KivLogger* KivLogger::FindChild(KivBasStringView component) const {
  const KivBasOwnerPtr<KivLogger>* child = children_.FindValue(component);
  return child ? child->Get() : nullptr;
}

KivBasResult KivLogger::CreateChild(KivBasStringView component, KivBasStringView full_name, KivLogger*& child) {
  KivBasOwnerPtr<KivLogger> owned;
  KIV_TRY(owned.Create());
  KIV_TRY(owned->SetName(*handler_, full_name));
  owned->parent_ = this;
  owned->level_ = GetLevel();

  KivLogger* const created = owned.Get();
  KIV_TRY(children_.Insert(component, std::move(owned)));
  child = created;
  return BAS_OK;
}

KivBasResult KivLogger::AddAppender(KivLogAppender& appender) {
  KivBasCsGuard guard(lock_);
  return appenders_.PushBack(&appender);
}

void KivLogger::ClearAppenders() {
  KivBasCsGuard guard(lock_);
  appenders_.Clear();
}

KivBasResult KivLogger::CallAppenders(const KivLogRecord& record) {
  KIV_TRY(CallOwnAppenders(record));
  return parent_ && IsAdditive() ? parent_->CallAppenders(record) : BAS_OK;
}

KivBasResult KivLogger::CallOwnAppenders(const KivLogRecord& record) {
  KivBasCsGuard guard(lock_);
  KivBasResult first_failure = BAS_OK;
  for (KivLogAppender* appender : appenders_) {
    const KivBasResult result = appender->AppendRecord(record);
    if (Failed(result) && Succeeded(first_failure)) first_failure = AsWarning(result);
  }
  return first_failure;
}

KivBasResult KivLogger::FinishAppenders() {
  KivBasCsGuard guard(lock_);
  for (KivLogAppender* appender : appenders_) KIV_TRY(appender->FinishLocked());
  return BAS_OK;
}

void KivLogger::FinishTree() {
  (void)FinishAppenders();
  for (auto& [component, child] : children_) child->FinishTree();
}

void KivLogger::Suspend() {
  if (!suspended_) suspended_ = Succeeded(lock_.Enter());
  for (auto& [component, child] : children_) child->Suspend();
}

void KivLogger::Resume() {
  for (auto& [component, child] : children_) child->Resume();
  if (std::exchange(suspended_, false)) (void)lock_.Leave();
}

void KivLogger::Configure(const KivLogConfigSection& section) {
  const KivBasStringView additive = section.ValueOr(kLogKeyAdditive, parent_ ? kLogTrue : kLogFalse);
  additive_ = additive != kLogFalse && additive != L"no" && additive != L"0";
  SetLevel(parent_ && IsAdditive() ? parent_->GetLevel() : LogSeverityFromName(section.ValueOr(kLogKeySeverity, {})));
}

KivBasResult KivLogger::SaveConfiguration(KivLogConfiguration& configuration) {
  KivLogConfigSection* section = nullptr;
  KIV_TRY(configuration.AddSection(name_, section));
  KIV_TRY(section->SetValue(kLogKeyType, kLogTypeLogger));
  if (!IsAdditive()) {
    KIV_TRY(section->SetValue(kLogKeyAdditive, kLogFalse));
    KIV_TRY(section->SetValue(kLogKeySeverity, LogSeverityName(GetLevel())));
  }

  KivBasCsGuard guard(lock_);
  if (appenders_.IsEmpty()) return BAS_OK;
  KivBasString names;
  for (const KivLogAppender* appender : appenders_) KIV_TRY(names.Append(L',', appender->GetName()));
  return section->SetValue(kLogKeyAddAppenders, names.Mid(1));
}
