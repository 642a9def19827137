#pragma once

#include <string>
#include <string_view>

// The parts of a "scheme://host/path" address. All are empty for any other text.
struct Url {
  explicit Url(std::string_view text);

  std::string scheme;  // In lower case, like the host.
  std::string host;
  std::string origin;  // As a browser writes it: no user, no default port, no closing slash.
  std::string path;    // With the query.
};

std::string DecodePercentEscapes(std::string_view text);
