#pragma once

#include <atomic>
#include <initializer_list>

#include "base/source_id.h"
#include "log/core/level.h"
#include "log/core/value.h"

class KivLogger;
struct KivLogMessage;

// The one way to write to the log:
//
//   KivNamedLogger logger_{L".DIRECTOR"};
//   KIV_TRACE_ERROR(logger_, result, path);
//
// The values are anything that makes a KivLogValue, and there may be none. They are not evaluated when the logger's
// level is above the trace's. A trace never fails and leaves the thread's last error alone.
#define KIV_TRACE(logger, level, ...)                                          \
  do {                                                                         \
    if (const KivNamedLogger& kiv_logger = (logger); kiv_logger.Admits(level)) \
      kiv_logger.Trace(KIV_SOURCE_ID, __LINE__, level, {__VA_ARGS__});         \
  } while (false)

#define KIV_TRACE_DEBUG(logger, ...) KIV_TRACE(logger, KivLogLevel::kDebug, __VA_ARGS__)
#define KIV_TRACE_DETAIL(logger, ...) KIV_TRACE(logger, KivLogLevel::kDetail, __VA_ARGS__)
#define KIV_TRACE_INFO(logger, ...) KIV_TRACE(logger, KivLogLevel::kInfo, __VA_ARGS__)
#define KIV_TRACE_WARN(logger, ...) KIV_TRACE(logger, KivLogLevel::kWarn, __VA_ARGS__)
#define KIV_TRACE_ERROR(logger, ...) KIV_TRACE(logger, KivLogLevel::kError, __VA_ARGS__)
#define KIV_TRACE_FATAL(logger, ...) KIV_TRACE(logger, KivLogLevel::kFatal, __VA_ARGS__)

// A component's handle on a logger. It owns nothing, is copied freely and may be used by any thread. A handle without
// a logger drops every trace.
class KivNamedLogger {
 public:
  constexpr KivNamedLogger() = default;

  // The logger of that name in the private setup log. A name that starts with a dot gets the deliverable's component
  // name in front, and an empty one is the component's own. There is no logger before LogStart, so the handle should
  // not be a global.
  explicit KivNamedLogger(KivBasStringView name);

  explicit KivNamedLogger(KivLogger* logger);

  bool Admits(KivLogLevel level) const { return level_ && level_->load(std::memory_order_relaxed) <= level; }
  void Trace(const wchar_t* file_id, uint32_t line, KivLogLevel level, std::initializer_list<KivLogValue> values) const;

  KivLogger* get() const { return logger_; }

 private:
  KivLogger* logger_ = nullptr;
  const std::atomic<KivLogLevel>* level_ = nullptr;
};

// Writes one record whatever the logger's level, adding the build number, the revision and the product id.
KivBasResult LogTrace(const wchar_t* file_id, uint32_t line, KivLogLevel level, KivLogScrambleMode scramble_mode,
                      KivLogger* logger, const KivLogMessage& message);
