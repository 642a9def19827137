#include "log/trace.h"

#include <algorithm>
#include <array>

#include "base/format/number_parser.h"
#include "base/native/windows.h"
#include "log/core/context/setup_context.h"
#include "log/core/logger.h"
#include "log/deliverable.h"
#include "settings.h"

namespace {

constexpr uint32_t kProductId = 6;
constexpr uint32_t kHexadecimal = 16;

constexpr auto kRevisionText = [] {
  std::array<wchar_t, sizeof kSettingRevision> text{};
  for (size_t i = 0; i < text.size(); ++i) text[i] = kSettingRevision[i];
  return text;
}();

uint32_t RevisionNumber() {
  uint32_t number = 0;
  (void)KivBasParseUInt32(kRevisionText.data(), number, kHexadecimal);
  return number;
}

KivLogger* FindPrivateLogger(KivBasStringView name) {
  if (!LogIsStarted()) return nullptr;
  KivLogger* logger = nullptr;
  if (KivSetupLogContextRef context; Succeeded(context.AcquireGlobal())) (void)context->GetPrivateLogger(name, logger);
  return logger;
}

// Where the failure that an error trace reports began, unless that is where the trace itself stands.
std::optional<KivBasFailureOrigin> TakeOriginOf(const wchar_t* file_id, uint32_t line, KivLogLevel level,
                                                std::initializer_list<KivLogValue> values) {
  if (level < KivLogLevel::kError) return std::nullopt;
  const auto failure = std::ranges::find_if(values, [](const KivLogValue& value) {
    return value.tag == KivLogValueTag::kErrorCode && Failed(KivBasResult(value.bits));
  });
  if (failure == values.end()) return std::nullopt;
  const std::optional<KivBasFailureOrigin> origin = BasTakeFailureOrigin(KivBasResult(failure->bits));
  if (origin && origin->file_id == file_id && origin->line == line) return std::nullopt;
  return origin;
}

}  // namespace

KivNamedLogger::KivNamedLogger(KivBasStringView name) : KivNamedLogger(FindPrivateLogger(name)) {}

KivNamedLogger::KivNamedLogger(KivLogger* logger) : logger_(logger), level_(logger ? &logger->level() : nullptr) {}

void KivNamedLogger::Trace(const wchar_t* file_id, uint32_t line, KivLogLevel level,
                           std::initializer_list<KivLogValue> values) const {
  const DWORD last_error = GetLastError();
  (void)LogTrace(file_id, line, level, KivLogScrambleMode::kScrambled, logger_,
                 {.values = values, .began = TakeOriginOf(file_id, line, level, values)});
  SetLastError(last_error);
}

KivBasResult LogTrace(const wchar_t* file_id, uint32_t line, KivLogLevel level, KivLogScrambleMode scramble_mode,
                      KivLogger* logger, const KivLogMessage& message) {
  if (!logger) return BAS_E_INVALID_DATA;
  const KivLogOrigin origin{.level = level,
                            .file_id = file_id,
                            .line = line,
                            .build = kSettingBuildNumber,
                            .product_id = kProductId,
                            .scramble_mode = scramble_mode};
  if (logger->GetFlags() & kLogFlagTextRevision) return logger->LogW(origin, kRevisionText.data(), message);
  return logger->Log(origin, RevisionNumber(), message);
}
