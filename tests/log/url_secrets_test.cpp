#include "log/url_secrets.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlSecrets, LeaveNoUserPasswordTokenOrQueryAndNothingElseOut) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"http://user:pass@host/a?token=b", L"http://***@host/a?***"},
      {L"https://token@h\u00f6st:8443", L"https://***@h\u00f6st:8443"},
      {L"http://host/path@x#y", L"http://host/path@x#y"},
      {L"setup.exe| /q|http://token@host/dl/|progress|report", L"setup.exe| /q|http://***@host/dl/|progress|report"},
      {L"a page at 'http://u@one/' and \"http://two/?x\"", L"a page at 'http://***@one/' and \"http://two/?***\""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(KivLogUrl(text), expected) << text;
}

}  // namespace
