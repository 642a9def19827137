#include "log/core/output/custom_layout.h"

#include "base/text/text_compare.h"
#include "base/time/date_time.h"
#include "log/config/configuration.h"
#include "log/config/vocabulary.h"
#include "log/core/standard_line.h"
#include "log/results.h"

struct KivLogCustomLayout::Token {
  KivBasStringView name;
  KivBasResult (*append)(const KivLogRecord& record, KivBasString& out);
};

namespace {

using Token = KivLogCustomLayout::Token;

KivBasResult AppendHostName(const KivLogRecord&, KivBasString& out) {
  KivBasStringView host;
  KIV_TRY(LogGetHostName(host));
  return out.Append(host);
}

KivBasResult AppendDate(const KivLogRecord& record, KivBasString& out) {
  KivBasDateTime time;
  KIV_TRY(time.FromFileTime(record.time));
  return out.AppendFormat(L"%04u-%02u-%02u", time.year, time.month, time.day);
}

KivBasResult AppendTime(const KivLogRecord& record, KivBasString& out) {
  KivBasDateTime time;
  KIV_TRY(time.FromFileTime(record.time));
  return out.AppendFormat(L"%02u:%02u:%02u,%03u", time.hour, time.minute, time.second, time.millisecond);
}

constexpr Token kTokens[] = {
    {L"%logger", [](auto& record, auto& out) { return out.Append(record.logger_name); }},
    {L"%severity", [](auto& record, auto& out) { return out.Append(LogSeverityName(record.origin.level)); }},
    {L"%hostname", AppendHostName},
    {L"%date", AppendDate},
    {L"%time", AppendTime},
    {L"%filename", [](auto& record, auto& out) { return out.Append(record.origin.file_id); }},
    {L"%line", [](auto& record, auto& out) { return out.AppendFormat(L"%i", record.origin.line); }},
    {L"%buildnr", [](auto& record, auto& out) { return out.AppendFormat(L"%i", record.origin.build); }},
    {L"%svnrev", [](auto& record, auto& out) { return out.AppendFormat(L"%i", record.revision.number); }},
    {L"%msg", [](auto& record, auto& out) { return out.Append(record.message); }},
    {L"%product", [](auto& record, auto& out) { return out.AppendFormat(L"%i", record.origin.product_id); }},
    {L"%pid", [](auto& record, auto& out) { return out.AppendFormat(L"%u", record.process_id); }},
    {L"%tid", [](auto& record, auto& out) { return out.AppendFormat(L"%u", record.thread_id); }},
};

const Token* TokenAtStartOf(KivBasStringView text) {
  for (const Token& token : kTokens) {
    if (KivBasCompareTextNoCaseAscii(text.Left(token.name.Length()), token.name) == 0) return &token;
  }
  return nullptr;
}

}  // namespace

KivBasResult KivLogCustomLayout::Format(const KivLogRecord& record, KivBasString& out) const {
  out.Clear();
  for (const Segment& segment : segments_) {
    KIV_TRY(out.Append(segment.literal));
    if (segment.token) KIV_TRY(segment.token->append(record, out));
  }
  return BAS_OK;
}

KivBasResult KivLogCustomLayout::Configure(const KivLogConfigSection& section) {
  if (section.ValueOr(kLogKeyLayoutType, {}) != kType) return LOG_E_WRONG_LAYOUT_TYPE;
  KivBasStringView pattern;
  KIV_TRY(section.GetValue(kLogKeyFormat, pattern));
  KIV_TRY(Compile(pattern));
  KIV_TRY(header_.Assign(section.ValueOr(kLogKeyHeader, {})));
  return footer_.Assign(section.ValueOr(kLogKeyFooter, {}));
}

KivBasResult KivLogCustomLayout::SaveConfiguration(KivLogConfiguration& configuration) const {
  KivLogConfigSection* section = nullptr;
  KIV_TRY(SaveSection(kType, configuration, section));
  KivBasString pattern;
  KIV_TRY(Decompile(pattern));
  KIV_TRY(section->SetValue(kLogKeyFormat, pattern));
  if (!header_.IsEmpty()) KIV_TRY(section->SetValue(kLogKeyHeader, header_));
  if (!footer_.IsEmpty()) KIV_TRY(section->SetValue(kLogKeyFooter, footer_));
  return BAS_OK;
}

KivBasResult KivLogCustomLayout::Compile(KivBasStringView pattern) {
  KivBasVector<Segment> segments;
  KIV_TRY(segments.PushBack({}));
  while (!pattern.IsEmpty()) {
    if (const Token* token = TokenAtStartOf(pattern)) {
      segments.Back().token = token;
      KIV_TRY(segments.PushBack({}));
      pattern = pattern.Mid(token->name.Length());
    } else {
      KIV_TRY(segments.Back().literal.PushBack(pattern.Front()));
      pattern = pattern.Mid(pattern.StartsWith(L"%%") ? 2 : 1);
    }
  }
  for (Segment& segment : segments) KIV_TRY(segment.literal.ReplaceAll(L"\\n", L"\n"));
  segments_ = std::move(segments);
  return BAS_OK;
}

KivBasResult KivLogCustomLayout::Decompile(KivBasString& pattern) const {
  for (const Segment& segment : segments_) {
    KivBasString literal;
    KIV_TRY(literal.Assign(segment.literal));
    KIV_TRY(literal.ReplaceAll(L"%", L"%%"));
    KIV_TRY(pattern.Append(literal, segment.token ? segment.token->name : KivBasStringView()));
  }
  return BAS_OK;
}
