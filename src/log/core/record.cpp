/*
 * Builds a record's message from what a logging call supplies, and can then replace it with a
 * hidden form. Fill composes the text and stamps the record; LogScrambleRecord works on the
 * finished message and picks its function by the scramble mode that Fill stored with the origin.
 */
#include "log/core/record.h"

#include "base/native/ntdll.h"
#include "base/time/system_time.h"
#include "log/core/value_format.h"
#include "log/deliverable.h"
#include "log/files/scramble.h"

namespace {

KivBasResult BuildMessage(const KivLogMessage& content, uint32_t flags, KivBasString& message) {
  message.Clear();
  if (!content.text) {
    KIV_TRY(LogFormatValues(content.values, message));
    if (!content.began) return BAS_OK;
    return message.AppendFormat(L", 'BEGAN:%s:%d'", content.began->file_id, content.began->line);
  }

  KIV_TRY(content.arguments ? message.FormatV(content.text, *content.arguments) : message.Assign(content.text));
  // Typed values had their breaks marked while being formatted, so only text needs this pass. The
  // replacement is one for one: CR LF becomes two marks and the length stays the same.
  if (flags & kLogFlagTypedValues) {
    for (wchar_t& character : message) {
      if (character == L'\r' || character == L'\n') character = kLogLineBreakMark;
    }
  }
  return BAS_OK;
}

KivLogDeliverable::HideFunction HideFunctionOf(KivLogScrambleMode mode) {
  switch (mode) {
    case KivLogScrambleMode::kSealed:
      return LogGetDeliverable().seal;
    case KivLogScrambleMode::kSessionEncrypted:
      return LogGetDeliverable().encrypt;
    default:
      return LogScrambleText;
  }
}

}  // namespace

KivBasResult KivLogRecord::Fill(KivBasStringView name, uint32_t logger_flags, const KivLogOrigin& call_origin,
                                KivLogRevision call_revision, const KivLogMessage& content) {
  // Built first, so a failure here leaves the other fields as they were.
  KIV_TRY(BuildMessage(content, logger_flags, message));
  logger_name = name;
  origin = call_origin;
  revision = call_revision;
  time = KivBasGetSystemTimeAsFileTime();
  thread_id = BasCurrentThreadId();
  process_id = BasCurrentProcessId();
  flags = logger_flags;
  return BAS_OK;
}

KivBasResult LogScrambleRecord(KivLogRecord& record) {
  if (record.origin.scramble_mode == KivLogScrambleMode::kPlain || record.message.IsEmpty()) return BAS_OK;

  // A message that was meant to be sealed must not reach the file in a weaker form.
  const KivLogDeliverable::HideFunction hide = HideFunctionOf(record.origin.scramble_mode);
  if (!hide) return BAS_E_NOT_SUPPORTED;

  // The function appends to its output while reading the message, so it gets a separate, empty
  // string.
  KivBasString hidden;
  KIV_TRY(hide(record.message, hidden));
  record.message = std::move(hidden);
  return BAS_OK;
}
