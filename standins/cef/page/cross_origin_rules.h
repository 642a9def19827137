#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "support/json.h"
#include "support/url.h"

// The white list of CefAddCrossOriginWhitelistEntry. The browser has no such list, so the answers that it covers are
// given the headers with which a server would allow the same. Any thread.
class CrossOriginRules {
 public:
  struct Rule {
    std::string source_origin;
    std::string protocol;
    std::string domain;
    bool subdomains;
  };

  void Add(Rule rule);

  // The headers that let the sender of the intercepted request read its answer. None unless a rule covers it.
  Json HeadersFor(const Json& request) const;

  // True for the question that a browser puts to a server before an unusual request.
  static bool IsPreflight(const Json& request);

 private:
  mutable std::mutex mutex_;
  std::vector<Rule> rules_;
};
