#include "tests/engine/phases/captured_log.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <string_view>

#include "base/encoding/base64.h"
#include "log/deliverable.h"
#include "settings.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"

namespace {

// The clear text of a scrambled message, as tools/logs.py reads it.
std::string Unscramble(const std::string& line) {
  constexpr size_t kKeySize = sizeof kSettingLogScrambleKeys / 16;
  KivBasByteVector payload;
  if (line.empty() || line[0] != 'a' || Failed(KivBasBase64Decode(KivBasStringViewA(line.c_str() + 1), payload)) ||
      payload.Size() < 2) {
    return line;
  }
  std::string clear;
  const uint8_t* key = kSettingLogScrambleKeys + payload[0] * kKeySize;
  for (size_t i = 1; i < payload.Size(); ++i) clear += static_cast<char>(payload[i] ^ key[(i - 1) % kKeySize]);
  return clear.substr(1);
}

}  // namespace

CapturedLog::CapturedLog(const ScratchFolder& scratch, const std::wstring& logger)
    : scratch_(scratch), file_(logger + L".log") {
  LogStart();
  EXPECT_OK(log_.Initialize());
  EXPECT_OK(log_.ApplyConfigurationText(
      L"[bare]\nType = Layout\nLayoutType = Custom\nFormat = %severity %msg\n"
      L"[captured]\nType = Appender\nAppenderType = File\nLayout = bare\nFileName = " +
      ToStd(KivBasStringView(scratch / file_)) + L"\n[" + logger + L"]\nAddAppenders = captured"));
}

std::vector<std::string> CapturedLog::Traces() const {
  std::vector<std::string> traces;
  std::string text = scratch_.Read(file_);
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t blank = line.find(' ');
    traces.push_back(line.substr(0, blank) + ' ' + Unscramble(line.substr(blank + 1)));
  }
  return traces;
}

bool CapturedLog::Holds(const std::string& trace) const {
  const std::vector<std::string> traces = Traces();
  return std::ranges::any_of(traces, [&](const std::string& traced) {
    return traced == trace || (traced.starts_with(trace) && traced.substr(trace.size()).starts_with(", 'BEGAN:"));
  });
}

std::string CapturedLog::Error(KivBasResult code, const std::string& text) {
  char number[16];
  std::snprintf(number, std::size(number), "0x%08x", ToUnsigned(code));
  return "ERROR 'ERRORCODE:" + std::string(number) + "', 'STR:" + text + "'";
}
