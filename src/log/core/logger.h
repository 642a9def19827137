#pragma once

#include <atomic>

#include "base/containers/tree.h"
#include "base/object/owner_ptr.h"
#include "base/sync/critical_section.h"
#include "base/text/string.h"
#include "log/core/record.h"
#include "log/core/record_handler.h"

class KivLogAppender;
class KivLogConfigSection;
class KivLogConfiguration;

// A named node of the logger tree, owned by its parent. Any thread may log through it. Whatever walks or changes the
// children needs the repository's lock.
class KivLogger {
 public:
  // A name with a blank gives LOG_E_BAD_LOGGER_NAME.
  KivBasResult SetName(KivLogRecordHandler& handler, KivBasStringView name);
  const wchar_t* GetName() const { return name_.CStr(); }

  // None of these tests the level. The W forms take the revision as text.
  KivBasResult Log(const KivLogOrigin& origin, uint32_t revision, const KivLogMessage& message) {
    return LogV(origin, {.number = revision}, message);
  }
  KivBasResult LogW(const KivLogOrigin& origin, KivBasStringView revision, const KivLogMessage& message) {
    return LogV(origin, {.text = revision}, message);
  }
  KivBasResult LogNoProduct(KivLogOrigin origin, uint32_t revision, const KivLogMessage& message);
  KivBasResult LogV(const KivLogOrigin& origin, KivLogRevision revision, const KivLogMessage& message);

  KivLogLevel GetLevel() const { return level_; }
  const std::atomic<KivLogLevel>& level() const { return level_; }
  // Also sets the level of every additive branch below.
  void SetLevel(KivLogLevel level);

  // An additive logger follows its parent's level and passes its records on to the parent's appenders.
  bool IsAdditive() const { return additive_; }

  uint32_t GetFlags() const { return flags_; }
  void AddFlags(uint32_t flags) { flags_ |= flags; }

  KivLogger* FindChild(KivBasStringView component) const;
  KivBasResult CreateChild(KivBasStringView component, KivBasStringView full_name, KivLogger*& child);

  // Appenders are not owned, and must outlive the logger.
  KivBasResult AddAppender(KivLogAppender& appender);
  void ClearAppenders();

  // Every own appender gets the record. The first failure among them is returned as a warning, and keeps the record
  // from the parent.
  KivBasResult CallAppenders(const KivLogRecord& record);

  KivBasResult FinishAppenders();
  void FinishTree();

  // Between these two, which one thread calls, no record passes this logger or any below it.
  void Suspend();
  void Resume();

  void Configure(const KivLogConfigSection& section);
  KivBasResult SaveConfiguration(KivLogConfiguration& configuration);

 private:
  KivBasResult CallOwnAppenders(const KivLogRecord& record);

  std::atomic<KivLogLevel> level_ = KivLogLevel::kInfo;
  std::atomic<uint32_t> flags_ = 0;
  std::atomic<bool> additive_ = true;
  KivBasString name_;
  KivLogger* parent_ = nullptr;
  KivBasMap<KivBasString, KivBasOwnerPtr<KivLogger>> children_;
  KivLogRecordHandler* handler_ = nullptr;

  KivBasCriticalSection lock_;
  bool suspended_ = false;
  KivBasPtrVector<KivLogAppender> appenders_;
};
