// Where one list is looked up in another: the headers that a product keeps, stored, read back and merged into the
// setup's own for its next download, four times as many against once.

#include <cstdio>

#include "api/json/product_bodies.h"
#include "api/json/text.h"
#include "bench/support/measure.h"
#include "engine/download/request_headers.h"
#include "system/startup/base_init.h"

namespace {

constexpr size_t kHeaders = 7'500;
constexpr double kTarget = 5;

// Empty headers named in hexadecimal, as a reply may send them.
KivBasStringPairList MakeHeaders(size_t count) {
  KivBasStringPairList headers;
  for (size_t index = 0; index < count; ++index) {
    KivBasString name;
    Require(name.Format(L"%x", static_cast<uint32_t>(index)));
    Require(KivBasAppendPair(headers, name, L""));
  }
  return headers;
}

void KeepAndSendAgain(const KivBasStringPairList& reply) {
  KivBasVariant body;
  KivBasString json;
  Require(SetupJsonBuildHttpHeaders(reply, body));
  Require(SetupJsonToText(body, json));
  KivBasStringPairList stored, headers;
  Require(SetupJsonReadHttpHeaders(json, stored));
  Require(KivBasAppendPair(headers, L"User-Agent", L"setup"));
  Require(SetupMergeHeaders(stored, headers));
}

}  // namespace

int wmain() {
  Require(BasFrameworkInit());
  const KivBasStringPairList fewer = MakeHeaders(kHeaders), more = MakeHeaders(kHeaders * kGrowthSizeRatio);
  Compare(
      "headers kept and sent again, four times as many / once", kTarget, [&] { KeepAndSendAgain(more); },
      [&] { KeepAndSendAgain(fewer); });
  return 0;
}
