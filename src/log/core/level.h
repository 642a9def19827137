#pragma once

#include <cstdint>

#include "base/text/string_view.h"

// A record's severity. kAll and kOff serve only as thresholds.
enum class KivLogLevel : int32_t {
  kAll = INT32_MIN,
  kDebug = 100000,
  kDetail = 150000,
  kInfo = 200000,
  kWarn = 300000,
  kError = 400000,
  kFatal = 500000,
  kOff = INT32_MAX,
};

// How a record's message is hidden in the file. The last two need a deliverable that supplies them.
enum class KivLogScrambleMode : uint32_t { kPlain, kScrambled, kScrambledAlternate, kSealed, kSessionEncrypted };

// Names are matched without regard to case.
KivLogLevel LogSeverityFromName(KivBasStringView name, KivLogLevel fallback = KivLogLevel::kInfo);

// A level without a name is called INFO.
const wchar_t* LogSeverityName(KivLogLevel level);
