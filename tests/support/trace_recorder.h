#pragma once

#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "log/core/logger.h"
#include "log/core/record_handler.h"
#include "log/trace.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"

// A logger of the test's own that admits every level and keeps each record's level and message. One thread uses it.
class TraceRecorder final : public KivLogRecordHandler {
 public:
  TraceRecorder() {
    EXPECT_OK(logger_.SetName(*this, L"recorded"));
    logger_.SetLevel(KivLogLevel::kAll);
  }

  KivNamedLogger logger() { return KivNamedLogger(&logger_); }

  // The messages traced at that level, in order.
  std::vector<std::wstring> At(KivLogLevel level) const {
    std::vector<std::wstring> messages;
    for (const auto& [record_level, message] : records_) {
      if (record_level == level) messages.push_back(message);
    }
    return messages;
  }

  // How many records it got, at every level.
  size_t Size() const { return records_.size(); }

  // Whether a message at that level holds the text.
  bool Has(KivLogLevel level, const std::wstring& part) const {
    for (const std::wstring& message : At(level)) {
      if (message.find(part) != std::wstring::npos) return true;
    }
    return false;
  }

  // How a 32-bit number appears among a message's values.
  static std::wstring Dword(uint32_t number) {
    wchar_t text[16];
    std::swprintf(text, std::size(text), L"DWORD:0x%08x", number);
    return text;
  }

  // How a result code appears among them.
  static std::wstring Code(KivBasResult code) {
    wchar_t text[24];
    std::swprintf(text, std::size(text), L"ERRORCODE:0x%08x", ToUnsigned(code));
    return text;
  }

  KivBasResult HandleRecord(KivLogger&, KivLogRecord& record) override {
    records_.emplace_back(record.origin.level, ToStd(record.message));
    return BAS_OK;
  }
  KivBasResult RegisterLogFile(KivBasStringView) override { return BAS_OK; }
  KivBasResult WatchFolder(KivBasStringView) override { return BAS_OK; }

 private:
  KivLogger logger_;
  std::vector<std::pair<KivLogLevel, std::wstring>> records_;
};
