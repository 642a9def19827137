#pragma once

#include "log/trace.h"

// KIV_TRY for a failure whose place should be in the log: traces the code and any further values, with where the
// failure began, and returns it.
#define KIV_TRY_TRACED(logger, call, ...)                            \
  do {                                                               \
    if (const KivBasResult kiv_tried = (call); Failed(kiv_tried)) {  \
      BasNoteFailure(kiv_tried, KIV_SOURCE_ID, __LINE__);            \
      KIV_TRACE_ERROR(logger, kiv_tried __VA_OPT__(, ) __VA_ARGS__); \
      return kiv_tried;                                              \
    }                                                                \
  } while (false)

// For a failure that the work goes on after: KIV_TRACE_IF_FAILED(logger_, kWarn, Tell(product), product);
#define KIV_TRACE_IF_FAILED(logger, level, call, ...)                              \
  do {                                                                             \
    if (const KivBasResult kiv_tried = (call); Failed(kiv_tried))                  \
      KIV_TRACE(logger, KivLogLevel::level, kiv_tried __VA_OPT__(, ) __VA_ARGS__); \
  } while (false)
