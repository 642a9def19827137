#include <algorithm>
#include <random>
#include <vector>

#include "tests/support/printers.h"
#include "tests/support/results.h"
#include "tests/support/timing.h"
#include "ui/lng/plural_expr.h"
#include "ui/lng/results.h"
#include "ui/lng/text_expansion.h"
#include "ui/resources/url.h"

namespace {

constexpr size_t kRoomy = 1000;

TEST(Parameters, AreFilledWhereTheTextHasThemAndNeverInAValue) {
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"%n% files|%n%=3|", L"3 files"},     {L"%a%-%b%|%a%=1|%b%=2|", L"1-2"},
      {L"A||B %n%|%n%=x||y|", L"A|B x"},     {L"x and %x|x=1|%x=2|", L"x and %x"},
      {L"%a% %b%|%a%=%b%|%b%=2|", L"%b% 2"}, {L"%a%b% %a%|%a%=1|%a%b%=2|", L"1b% 1"},
      {L"%a%b% %a%|%a%b%=2|%a%=1|", L"2 1"}, {L"%p%q%r%|%p%q=1|q%r%=2|%r%=3|", L"13"},
      {L"%n%%n%|%n%=1|%n%=2|", L"11"},       {L"%n%|  %n% \t=  v |", L"  v "},
      {L"no parameters", L"no parameters"},  {L"%n%|%n%=", L"%n%"},
  };
  for (const auto& [given, filled] : cases) {
    KivBasString text;
    ASSERT_OK(text.Assign(given.c_str()));
    EXPECT_OK(KivUiApplyParameters(text, kRoomy)) << given;
    EXPECT_EQ(std::wstring(text.CStr()), filled) << given;
  }
}

TEST(Parameters, AreRefusedBeforeTheTextGrowsPastItsLimit) {
  KivBasString text;
  ASSERT_OK(text.Assign(L"%n%%n%|%n%=12345|"));
  EXPECT_EQ(KivUiApplyParameters(text, 9), LNG_E_TEXT_TOO_LONG);
  EXPECT_EQ(std::wstring(text.CStr()), L"%n%%n%|%n%=12345|");
  EXPECT_OK(KivUiApplyParameters(text, 10));
  EXPECT_EQ(std::wstring(text.CStr()), L"1234512345");
}

// A pair that searched the whole text for its name would cost the text's size for each pair: a page call's worth of
// them, minutes. One name over and over keeps the names' own matcher small, so that only the text and the pairs grow.
TEST(Parameters, CostWhatTheTextsSizeDoes) {
  const auto filling = [](size_t pairs) {
    std::wstring given;
    for (size_t place = 0; place < pairs / 25; ++place) given += L"%x% " + std::wstring(96, L'.');
    for (size_t pair = 0; pair < pairs; ++pair) given += L"|%x%=y";
    given += L'|';
    return [given = std::move(given)] {
      KivBasString text;
      ASSERT_OK(text.Assign(given.c_str()));
      ASSERT_OK(KivUiApplyParameters(text, given.size()));
      ASSERT_FALSE(text.View().Contains(L'%'));
    };
  };
  EXPECT_LT(TimeGrowth(filling(2'500), filling(2'500 * kGrowthSizeRatio)), kLinearGrowthBound);
}

// Read from left to right, each place takes the first pair whose name begins there, and a value is never read again.
std::wstring FilledOneByOne(const std::wstring& body, const std::vector<std::pair<std::wstring, std::wstring>>& pairs) {
  std::wstring filled;
  for (size_t at = 0; at < body.size();) {
    const auto begins_here = [&](const auto& named) { return body.compare(at, named.first.size(), named.first) == 0; };
    const auto pair = std::find_if(pairs.begin(), pairs.end(), begins_here);
    if (pair == pairs.end()) {
      filled += body[at++];
    } else {
      filled += pair->second;
      at += pair->first.size();
    }
  }
  return filled;
}

TEST(Parameters, OfNamesThatOverlapAreFilledAsByOneLookAtEachPlace) {
  // Few letters, so that names often begin inside one another, end together and repeat.
  std::mt19937 random(7);
  const auto word = [&](size_t shortest, size_t longest) {
    std::wstring text(std::uniform_int_distribution<size_t>(shortest, longest)(random), L'a');
    for (wchar_t& character : text) character = L"%%ab"[random() % 4];
    return text;
  };
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    std::wstring token = word(0, 24);
    const std::wstring body = token;
    for (size_t count = random() % 6; pairs.size() < count;) {
      std::wstring name = L"%" + word(0, 3) + L"%";
      std::wstring value = word(0, 3);
      token += L"|" + name + L"=" + value;
      pairs.emplace_back(std::move(name), std::move(value));
    }
    token += L"|";
    KivBasString text;
    ASSERT_OK(text.Assign(token.c_str()));
    ASSERT_OK(KivUiApplyParameters(text, kRoomy)) << token;
    ASSERT_EQ(std::wstring(text.CStr()), FilledOneByOne(body, pairs)) << token;
  }
}

TEST(PluralExpr, SaysWhereAndWhyItIsWrong) {
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"n * 2", L"At position 2: Unexpected character"},
      {L"01", L"At position 1: Number has '0' prefix; octal mode not supported"},
      {L"4294967296", L"At position 10: Value of constant is too large"},
      {L"(n", L"At position 2: Expected token ')'"},
      {L"n ? 1", L"At position 5: Expected token ':'"},
      {L"n 1", L"At position 3: Unexpected trailing tokens"},
      {L"", L"At position 0: Unexpected token"},
      {std::wstring(100'000, L'('), L"At position 102: Expression is nested too deeply"},
  };
  for (const auto& [text, expected] : cases) {
    KivUiPluralRule rule;
    KivBasString message;
    EXPECT_EQ(KivUiPluralExpr::Compile(rule, text, &message), BAS_E_INVALIDARG);
    EXPECT_EQ(message, expected);
  }
}

TEST(PluralExpr, GroupsToTheRightAndRefusesWhatIsNoForm) {
  const struct {
    const wchar_t* text;
    KivBasResult result;
    uint32_t index;
  } cases[] = {{L"10 - n - 2", BAS_OK, 9},
               {L"n || n % 0", BAS_OK, 1},
               {L"n % 0", BAS_E_INVALIDARG, 0},
               {L"n - 5", LNG_E_NO_SUCH_FORM, 0},
               {L"n + 7", LNG_E_NO_SUCH_FORM, 0}};
  for (const auto& [text, result, expected] : cases) {
    KivUiPluralRule rule{.form_count = 10};
    ASSERT_OK(KivUiPluralExpr::Compile(rule, text));
    uint32_t index = 0;
    EXPECT_EQ(KivUiPluralExpr::SelectForm(rule, 3, index), result) << text;
    EXPECT_EQ(index, expected) << text;
  }
}

TEST(Url, FindsItsComponents) {
  KivUiUrl url;
  ASSERT_OK(url.Parse(L"http://me:pw@[::1]:80/css/main.css?v=2#top"));
  const auto& [scheme, user, host, port, path, query, fragment, absolute, has_path] = url.components();
  KivBasString all;
  ASSERT_OK(all.Format(L"%s %s %s %s %s %s %s", scheme, user, host, port, path, query, fragment));
  EXPECT_EQ(all, L"http me:pw ::1 80 css/main.css v=2 top");
  ASSERT_OK(url.Parse(L"locale:C:/x"));
  EXPECT_EQ(path, L"C:/x");
  for (const wchar_t* without_path : {L"http://host", L"http://host?/", L"a:"}) {
    ASSERT_OK(url.Parse(without_path));
    EXPECT_EQ(url.GetPath(all), KIV_S_URL_HAS_NO_PATH) << without_path;
  }
  // The slash that ends an authority begins a path, even an empty one.
  for (const wchar_t* empty_path : {L"http://h/", L"http://h/?q", L"http://h:8/#f"}) {
    ASSERT_OK(all.Assign(L"stale"));
    ASSERT_OK(url.Parse(empty_path));
    EXPECT_OK(url.GetPath(all)) << empty_path;
    EXPECT_EQ(all, L"") << empty_path;
  }
  EXPECT_EQ(url.Parse(L"http://h/ "), BAS_E_INVALID_DATA);
  EXPECT_EQ(url.GetPath(all), KIV_S_URL_HAS_NO_PATH);
}

TEST(Url, TakesADottedAddressOnlyWhereItReadsAsOne) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {{L"a://1.2.3/", L"1.2.3"},
                                                             {L"a://256.1.1.1/", L"256.1.1.1"},
                                                             {L"a://1..2.3/", L"1..2.3"},
                                                             {L"a://001.2.3.255:8/", L"001.2.3.255"},
                                                             {L"a://1.2.3.4.5x/", L"1.2.3.4.5x"}};
  for (const auto& [text, host] : cases) {
    KivUiUrl url;
    ASSERT_OK(url.Parse(text)) << text;
    EXPECT_EQ(url.components().host, host) << text;
  }
}

TEST(Url, SaysWhereItStopped) {
  const std::pair<const wchar_t*, size_t> cases[] = {
      {L"1a:b", 0},      {L"ab", 2},        {L"a://a@b@c", 7},     {L"a://[::1/x", 8},
      {L"a://h/x y", 7}, {L"a://h/%4", 6},  {L"a://h/\u00E4", 6},  {L"a://h:8x", 7},
      {L"a:/", 3},       {L"a b\u0100", 3}, {L"a://1.2.3.4x/", 11}};
  for (const auto& [text, expected] : cases) {
    size_t position = 0;
    EXPECT_EQ(KivUiUrl().Parse(text, &position), BAS_E_INVALID_DATA) << text;
    EXPECT_EQ(position, expected) << text;
  }
}

}  // namespace
