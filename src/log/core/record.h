#pragma once

#include <initializer_list>
#include <optional>

#include "base/failure_origin.h"
#include "base/text/string.h"
#include "log/core/level.h"
#include "log/core/value.h"

// The bits of a logger's flags that have an effect. Others are only carried.
inline constexpr uint32_t kLogFlagTypedValues = 0x01;  // Also keeps every message on one line.
inline constexpr uint32_t kLogFlagTextRevision = 0x10;

// What a record is to say: typed values, a plain text, or a printf-style text with its arguments.
struct KivLogMessage {
  std::initializer_list<KivLogValue> values;
  const wchar_t* text = nullptr;
  std::optional<KivBasFormatArgs> arguments;
  std::optional<KivBasFailureOrigin> began;  // Where the failure that the values report began, if elsewhere.
};

// What the caller tells about a record besides its message and the revision.
struct KivLogOrigin {
  KivLogLevel level = KivLogLevel::kInfo;
  KivBasStringView file_id;
  uint32_t line = 0;
  uint32_t build = 0;
  uint32_t product_id = 0;
  KivLogScrambleMode scramble_mode = KivLogScrambleMode::kPlain;
};

struct KivLogRevision {
  static constexpr uint32_t kIsText = UINT32_MAX;

  uint32_t number = kIsText;
  KivBasStringView text;
};

// Everything that a layout may print. A record lives inside one logging call, on that call's thread, so it owns only
// its message and borrows its other texts.
struct KivLogRecord {
  void Clear() { *this = {}; }

  // Builds the message and stamps the record with the time, the process and the thread.
  KivBasResult Fill(KivBasStringView name, uint32_t logger_flags, const KivLogOrigin& call_origin,
                    KivLogRevision call_revision, const KivLogMessage& content);

  KivBasStringView logger_name;
  KivLogOrigin origin;
  KivLogRevision revision;
  KivBasString message;
  uint64_t time = 0;  // A FILETIME in UTC.
  uint32_t thread_id = 0;
  uint32_t process_id = 0;
  uint32_t flags = 0;
  KivBasStringView session_line;  // What the deliverable left at the root logger's start.
};

// Replaces a message that is not empty by the form that its scramble mode asks for. A failure changes nothing.
KivBasResult LogScrambleRecord(KivLogRecord& record);
