#include "page/page_script.h"

#include "page/runtime.h"

namespace {

constexpr std::string_view kScripts =
#include "scripts.inc"
    ;

}  // namespace

std::string MakePageScript(const Runtime& runtime, const std::string& origin) {
  const Json config = {
      {"binding", kBindingName},
      {"origin", origin},
      {"answerUrl", origin + runtime.requests.answer_path()},
      {"schemeUrl", origin + runtime.requests.scheme_path()},
      {"schemes", runtime.requests.Schemes()},
      {"extensions", runtime.bridge.ExtensionSources()},
  };
  return std::string("(config => {\n'use strict';\n").append(kScripts).append("})(" + ToText(config) + ");");
}
