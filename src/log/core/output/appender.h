#pragma once

#include "base/sync/critical_section.h"
#include "base/text/string.h"
#include "log/core/output/layout.h"
#include "log/core/record.h"
#include "log/core/record_handler.h"

// A destination of records, which the first record opens. The repository owns it. Any thread may call the operations
// that take the appender's lock; the virtual ones run under it.
class KivLogAppender {
 public:
  virtual ~KivLogAppender() = default;

  KivBasResult Init(KivBasStringView name, KivLogRecordHandler& handler);
  KivBasStringView GetName() const { return name_; }

  // The layout must outlive the appender's last use. Without one, records are dropped.
  void SetLayout(const KivLogLayout& layout);

  KivBasResult AppendRecord(const KivLogRecord& record);
  KivBasResult OpenWithHeader();
  KivBasResult CloseWithFooter();
  KivBasResult FinishLocked();

  // Closes the destination, so that the next record opens it with the new settings.
  KivBasResult ConfigureLocked(const KivLogConfigSection& section);

  virtual KivBasResult Truncate() { return BAS_OK; }
  virtual KivBasResult SaveConfiguration(KivLogConfigSection& section) const;

 protected:
  // Writes one line. A header or footer comes straight here, so it never causes a roll.
  virtual KivBasResult WriteText(KivBasStringView text) = 0;
  virtual KivBasResult Append(const KivLogRecord&, KivBasStringView text) { return WriteText(text); }
  virtual KivBasResult Open() { return BAS_OK; }
  virtual KivBasResult Close() { return BAS_OK; }
  virtual KivBasResult Finish() { return CloseWithFooter(); }
  virtual KivBasResult Configure(const KivLogConfigSection& section);

  KivBasResult CloseWithoutFooter();

  // The section must name one of these as its appender type.
  static KivBasResult RequireType(const KivLogConfigSection& section, std::initializer_list<KivBasStringView> types);

  KivLogRecordHandler& handler() const { return *handler_; }

 private:
  KivBasString name_;
  KivLogRecordHandler* handler_ = nullptr;

  KivBasCriticalSection lock_;
  bool open_ = false;
  const KivLogLayout* layout_ = nullptr;
  KivLogLevel break_severity_ = KivLogLevel::kAll;
  KivBasString line_;  // Kept for its storage.
};
