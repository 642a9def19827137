#include "engine/download/request_headers.h"

#include <string>
#include <utility>
#include <vector>

#include "tests/support/printers.h"
#include "tests/support/results.h"
#include "tests/support/timing.h"

namespace {

using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

KivBasStringPairList ToList(const Pairs& pairs) {
  KivBasStringPairList list;
  for (const auto& [name, value] : pairs) EXPECT_OK(KivBasAppendPair(list, name.c_str(), value.c_str()));
  return list;
}

Pairs ToPairs(const KivBasStringPairList& list) {
  Pairs pairs;
  for (const auto& [name, value] : list) pairs.emplace_back(ToStd(name), ToStd(value));
  return pairs;
}

TEST(RequestHeaders, AStoredValueFollowsTheOneOfItsNameInAnyCaseAndTheRestAreAdded) {
  KivBasStringPairList headers = ToList({{L"User-Agent", L"setup"}, {L"Pragma", L"no-cache"}});
  const KivBasStringPairList stored = ToList({{L"x-ticket", L"7"},
                                              {L"pragma", L"more"},
                                              {L"Content-Length", L"9"},
                                              {L"X-Ticket", L"8"},
                                              {L"transfer-encoding", L"chunked"},
                                              {L"USER-AGENT", L"product"},
                                              {L"X-Empty", L""}});
  ASSERT_OK(SetupMergeHeaders(stored, headers));
  EXPECT_EQ(
      ToPairs(headers),
      (Pairs{
          {L"User-Agent", L"setup product"}, {L"Pragma", L"no-cache more"}, {L"x-ticket", L"7 8"}, {L"X-Empty", L""}}));
}

// A product may keep as many headers as a reply can hold, and each went through all the headers before it.
TEST(RequestHeaders, ManyStoredHeadersCostWhatTheirNumberDoes) {
  const auto merging = [](size_t count) {
    Pairs pairs;
    for (size_t index = 0; index < count; ++index) pairs.emplace_back(std::to_wstring(index), L"");
    return [stored = ToList(pairs)] {
      KivBasStringPairList headers = ToList({{L"User-Agent", L"setup"}});
      EXPECT_OK(SetupMergeHeaders(stored, headers));
      EXPECT_EQ(headers.Size(), stored.Size() + 1);
    };
  };
  EXPECT_LT(TimeGrowth(merging(7'500), merging(7'500 * kGrowthSizeRatio)), kLinearGrowthBound);
}

}  // namespace
