#include "support/url.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "support/text.h"

Url::Url(std::string_view text) {
  constexpr std::string_view kSeparator = "://";
  const size_t scheme_end = text.find(':');
  if (scheme_end == std::string_view::npos || !text.substr(scheme_end).starts_with(kSeparator)) return;
  const std::string_view rest = text.substr(scheme_end + kSeparator.size());
  const size_t path_start = std::min(rest.find_first_of("/\\?#"), rest.size());
  std::string authority = ToLowerAscii(rest.substr(0, path_start));
  if (const size_t user_end = authority.rfind('@'); user_end != std::string::npos) authority.erase(0, user_end + 1);
  if (authority.empty()) return;

  scheme = ToLowerAscii(text.substr(0, scheme_end));
  const size_t colon = authority.rfind(':');
  host = authority.ends_with(']') ? authority : authority.substr(0, colon);
  const bool default_port = authority == host + (scheme == "https" ? ":443" : ":80");
  origin = scheme + "://" + (default_port ? host : authority);
  path = rest.substr(path_start);
}

std::string DecodePercentEscapes(std::string_view text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t byte = 0;
    const bool escape = text[i] == '%' && i + 2 < text.size() &&
                        std::from_chars(&text[i + 1], &text[i + 2] + 1, byte, 16).ptr == &text[i + 2] + 1;
    decoded += escape ? static_cast<char>(byte) : text[i];
    if (escape) i += 2;
  }
  return decoded;
}
