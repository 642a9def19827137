#include "page/cross_origin_rules.h"

#include "page/paused_request.h"
#include "support/text.h"

namespace {

std::string HeaderOf(const Json& request, std::string_view lower_case_name) {
  for (const auto& [name, value] : request.at("headers").items()) {
    if (ToLowerAscii(name) == lower_case_name) return value;
  }
  return {};
}

bool Covers(const CrossOriginRules::Rule& rule, const std::string& source_origin, const Url& target) {
  const bool below_domain = rule.domain.empty() || target.host.ends_with('.' + rule.domain);
  return rule.source_origin == source_origin && rule.protocol == target.scheme &&
         (target.host == rule.domain || (rule.subdomains && below_domain));
}

}  // namespace

void CrossOriginRules::Add(Rule rule) {
  const std::lock_guard lock(mutex_);
  rules_.push_back(std::move(rule));
}

Json CrossOriginRules::HeadersFor(const Json& request) const {
  const std::string source_origin = HeaderOf(request, "origin");
  const Url target(request.at("url").get<std::string>());
  Json headers = Json::array();
  const std::lock_guard lock(mutex_);
  if (std::ranges::none_of(rules_, [&](const Rule& rule) { return Covers(rule, source_origin, target); }))
    return headers;

  headers.push_back(PausedRequest::Header("Access-Control-Allow-Origin", source_origin));
  headers.push_back(PausedRequest::Header("Access-Control-Allow-Credentials", "true"));
  if (IsPreflight(request)) {
    headers.push_back(
        PausedRequest::Header("Access-Control-Allow-Methods", HeaderOf(request, "access-control-request-method")));
    headers.push_back(
        PausedRequest::Header("Access-Control-Allow-Headers", HeaderOf(request, "access-control-request-headers")));
  }
  return headers;
}

bool CrossOriginRules::IsPreflight(const Json& request) {
  return request.at("method") == "OPTIONS" && !HeaderOf(request, "access-control-request-method").empty();
}
