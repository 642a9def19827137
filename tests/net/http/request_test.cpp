#include "net/http/request.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/streams/memory_stream.h"
#include "net/http/certificate_chain.h"
#include "net/http/curl.h"
#include "net/http/session.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"

namespace {

class Request : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_OK(KivFmwHttpSession::Acquire(session_));
    ASSERT_OK(session_->CreateRequest(request_));
  }

  KivBasRefPtr<KivFmwHttpSession> session_;
  KivBasRefPtr<KivFmwHttpRequest> request_;
};

TEST_F(Request, KeepsItsSessionTheOnlyOne) {
  EXPECT_EQ(session_->CreateRequest(request_, 2), BAS_E_NOT_SUPPORTED);
  const KivFmwHttpSession* const first = session_.Get();
  session_.Reset();
  ASSERT_OK(KivFmwHttpSession::Acquire(session_));
  EXPECT_EQ(session_.Get(), first);
}

TEST_F(Request, RefusesHeadersThatWouldBreakTheBlock) {
  const KivBasStringViewA texts[] = {"a\r\nInjected: 1", "a\nb", "\rb", {"a\0b", 3}};
  for (const KivBasStringViewA text : texts) {
    EXPECT_EQ(request_->AddHeader("Name", text), BAS_E_INVALIDARG);
    EXPECT_EQ(request_->AddHeader(text, "value"), BAS_E_INVALIDARG);
    EXPECT_EQ(request_->SetContentType(text), BAS_E_INVALIDARG);
  }
  EXPECT_EQ(request_->AddHeader(" accept-encoding ", "gzip"), BAS_E_INVALIDARG);
  EXPECT_EQ(request_->AddHeaderById(KivFmwHttpHeaderId::kAcceptEncoding, "gzip"), BAS_E_INVALIDARG);
  EXPECT_EQ(request_->AddHeaderById(KivFmwHttpHeaderId{41}, "x"), BAS_E_INVALIDARG);
  for (const char* length : {"", "-1", "1x", "1 2", "9223372036854775808"})
    EXPECT_EQ(request_->AddHeader("content-length", length), BAS_E_INVALID_DATA) << length;
  EXPECT_OK(request_->AddHeader("Content-Length", " 9223372036854775807 "));
  EXPECT_OK(request_->SetContentType("a/b"));
  EXPECT_EQ(request_->SetContentType(L"c/d"), BAS_S_ALREADY_PRESENT);
}

TEST_F(Request, TakesOnlyTokensForNames) {
  const KivBasStringViewA names[] = {"",    "  X-Evil", "X-Evil ", "X:Y", "X Y",  "X\tY",
                                     "(X)", "X\"",      "X/Y",     "X@Y", "\x7F", "\xE9t\xE9"};
  for (const KivBasStringViewA name : names) EXPECT_EQ(request_->AddHeader(name, "z"), BAS_E_INVALIDARG) << name.Data();
  // A letter outside ASCII is no token, whatever the code page makes of it.
  EXPECT_EQ(request_->AddHeader(KivBasStringView(L"\u017Ee"), KivBasStringView(L"z")), BAS_E_INVALIDARG);
  EXPECT_OK(request_->AddHeader("!#$%&'*+-.^_`|~09azAZ", "z"));
}

// What goes out is what was given: libcurl would leave out an empty Host, and the code page would put others in
// place of what it lacks.
TEST_F(Request, RefusesValuesThatWouldGoOutChanged) {
  for (const char* value : {"a\001b", "a\vb", "a\fb", "\x1B[0m", "a\x7F", "\x1F"}) {
    EXPECT_EQ(request_->AddHeader("X-Ctl", value), BAS_E_INVALIDARG) << value;
    EXPECT_EQ(request_->SetContentType(value), BAS_E_INVALIDARG) << value;
  }
  for (const char* value : {"", " ", "\t"}) EXPECT_EQ(request_->AddHeader("host", value), BAS_E_INVALIDARG) << value;
  EXPECT_EQ(request_->AddHeaderById(KivFmwHttpHeaderId::kHost, L""), BAS_E_INVALIDARG);
  EXPECT_EQ(request_->AddHeader(KivBasStringView(L"X\u0130"), KivBasStringView(L"z")), BAS_E_INVALIDARG);
  EXPECT_EQ(request_->AddHeader(KivBasStringView(L"X-V"), KivBasStringView(L"\u2028x")), BAS_E_INVALIDARG);
  EXPECT_EQ(request_->SetContentType(L"a/\u0130"), BAS_E_INVALIDARG);

  EXPECT_OK(request_->AddHeader("X-Tab", "a\tb"));
  EXPECT_OK(request_->AddHeader("X-Empty", ""));
  EXPECT_OK(request_->AddHeader("Host", "example.localhost"));
  EXPECT_OK(request_->AddHeader(KivBasStringView(L"X-V"), KivBasStringView(L"caf\u00E9 \u20AC")));
}

// The address, the method, the proxy and the credentials go out as given too: a host in another code page's letters
// would be another host.
TEST_F(Request, RefusesSettingsThatWouldGoOutChanged) {
  constexpr auto kBasic = KivFmwHttpAuthSchemes::kBasic;
  constexpr auto kProxy = KivFmwHttpProxyType::kHttp;
  for (const wchar_t* text : {L"\u0130", L"x\u2028", L"\u0441"}) {
    EXPECT_EQ(request_->SetUrl(KivBasStringView(text)), BAS_E_INVALIDARG);
    EXPECT_EQ(request_->SetMethod(KivBasStringView(text)), BAS_E_INVALIDARG);
    EXPECT_EQ(request_->SetProxy(text, 8080, kProxy), BAS_E_INVALIDARG);
    EXPECT_EQ(request_->SetProxy(L"proxy.localhost", 8080, kProxy, CURLAUTH_BASIC, text, L"p"), BAS_E_INVALIDARG);
    EXPECT_EQ(request_->SetProxy(L"proxy.localhost", 8080, kProxy, CURLAUTH_BASIC, L"u", text), BAS_E_INVALIDARG);
    EXPECT_EQ(request_->SetAuthentication(kBasic, text, L"p"), BAS_E_INVALIDARG);
    EXPECT_EQ(request_->SetAuthentication(kBasic, L"u", text), BAS_E_INVALIDARG);
  }
  EXPECT_OK(request_->SetUrl(KivBasStringView(L"http://caf\u00E9.localhost/\u20AC")));
  EXPECT_OK(request_->SetMethod(KivBasStringView(L"GET")));
  EXPECT_OK(request_->SetProxy(L"caf\u00E9.localhost", 8080, kProxy, CURLAUTH_BASIC, L"\u00FC", L"\u20AC"));
  EXPECT_OK(request_->SetAuthentication(kBasic, L"\u00FC", L"\u20AC"));
}

TEST_F(Request, HasOneKindOfBody) {
  KivFmwHttpForm* form = nullptr;
  KivBasMemoryStream stream;
  ASSERT_OK(request_->BeginUrlEncodedForm(form));
  EXPECT_EQ(request_->SetUploadStream(&stream), BAS_E_INVALIDARG);
  EXPECT_OK(request_->SetUploadStream(nullptr));
  EXPECT_EQ(request_->BeginMultipartForm(form), BAS_E_INVALIDARG);
  EXPECT_EQ(form->AddField("a", "b", "text/plain"), BAS_E_INVALIDARG);
  EXPECT_EQ(form->AddFile("a", L"C:\\b"), BAS_E_NOT_SUPPORTED);
  request_->Reset();
  EXPECT_OK(request_->SetUploadStream(&stream));
}

TEST(Limits, BoundEveryKindOfRequest) {
  for (auto purpose = KivFmwHttpPurpose::kControlFile; purpose <= KivFmwHttpPurpose::kCrashUpload;
       purpose = KivFmwHttpPurpose{static_cast<uint32_t>(purpose) + 1}) {
    const KivFmwHttpLimits& limits = KivFmwHttpLimitsFor(purpose);
    EXPECT_NE(limits.stall_seconds, 0U);
    EXPECT_NE(limits.connect_seconds, 0U);
    EXPECT_NE(limits.total_seconds, 0U);
    EXPECT_LT(limits.max_header_bytes, UINT32_MAX);
    EXPECT_LT(limits.max_body_bytes, INT64_MAX);
  }
}

TEST(HeaderBlock, KeepsTheLastBlockAndNoTrailer) {
  KivFmwHttpHeaderBlock block(KivFmwHttpEncodings::kDeflate);
  for (const char* line : {"HTTP/1.1 100 Continue\r\n", "Old: 1\r\n", "\r\n", "HTTP/1.1 200 OK: fine\r\n",
                           "Content-Encoding: gzip\r\n", "\r\n", "Trailer: 1\r\n"})
    ASSERT_OK(block.OnHeaderLine(line));
  ASSERT_EQ(block.lines().Size(), 1U);
  EXPECT_EQ(*block.lines().begin(), "Content-Encoding: gzip\r\n");
  ASSERT_OK(block.OnHeaderLine("HTTP/1.1 200 OK\r\n"));
  EXPECT_EQ(block.OnHeaderLine("no colon\r\n"), HTTP_E_MALFORMED_HEADER);
}

// Each case is the Content-Length lines of one block, the last of which is refused unless the case says it is taken.
TEST(HeaderBlock, TakesOneLengthOnly) {
  const struct {
    std::vector<const char*> lines;
    bool taken;
  } cases[] = {
      {{"Content-Length: 5\r\n", "content-length:5\r\n"}, true},
      {{"Content-Length: 5, 5,,\t5\r\n"}, true},
      {{"Content-Length: 9223372036854775807\r\n"}, true},
      {{"Content-Length: 5\r\n", "Content-Length: 6\r\n"}, false},
      {{"Content-Length: 5, 6\r\n"}, false},
      {{"Content-Length: 99999999999999999999\r\n"}, false},
      {{"Content-Length: 9223372036854775808\r\n"}, false},
      {{"Content-Length: -5\r\n"}, false},
      {{"Content-Length: 5 5\r\n"}, false},
      {{"Content-Length: ,\r\n"}, false},
  };
  for (const auto& [lines, taken] : cases) {
    KivFmwHttpHeaderBlock block(KivFmwHttpEncodings::kNone);
    ASSERT_OK(block.OnHeaderLine("HTTP/1.1 200 OK\r\n"));
    for (size_t i = 0; i + 1 < lines.size(); ++i) ASSERT_OK(block.OnHeaderLine(lines[i])) << lines[i];
    const KivBasResult result = block.OnHeaderLine(lines.back());
    EXPECT_EQ(taken ? KivBasResult(BAS_OK) : HTTP_E_MALFORMED_LENGTH, Succeeded(result) ? BAS_OK : result)
        << lines.back();
  }
}

// The length of a redirect or an interim reply is not that of the reply after it.
TEST(HeaderBlock, CountsTheLengthOfEachBlockApart) {
  KivFmwHttpHeaderBlock block(KivFmwHttpEncodings::kNone);
  for (const char* line : {"HTTP/1.1 302 Found\r\n", "Content-Length: 5\r\n", "\r\n", "HTTP/1.1 200 OK\r\n",
                           "Content-Length: 6\r\n", "\r\n"})
    ASSERT_OK(block.OnHeaderLine(line)) << line;
}

TEST(CertificateChain, RefusesMalformedEntries) {
  for (std::string text : {"Subject:x", "Cert:-----BEGIN CERTIFICATE-----\nQUJD\n",
                           "Cert:-----BEGIN CERTIFICATE-----\nQU*D\n-----END CERTIFICATE-----"}) {
    curl_slist entry{text.data(), nullptr};
    curl_slist* entries = &entry;
    KivBasVector<KivBasByteVector> chain;
    EXPECT_EQ(KivFmwHttpReadCertificateChain({1, &entries}, chain), HTTP_E_BAD_CERTIFICATE) << text;
  }
}

}  // namespace

TEST(LogMask, LeavesNoCredentialOfAUrlAndNothingElseOut) {
  const std::pair<const char*, const char*> cases[] = {
      {"Location: http://user:secret@host:80/a\r\n", "Location: http://***@host:80/a\r\n"},
      {"Location: https://token@host\r\n", "Location: https://***@host\r\n"},
      {"Location: //u:p@w@host/a?b=c\r\n", "Location: //***@host/a?***\r\n"},
      {"Issue another request to this URL: 'http://a:b@h/x' and 'http://c@h'\n",
       "Issue another request to this URL: 'http://***@h/x' and 'http://***@h'\n"},
      {"Server auth using Basic with user 'token'\n", "Server auth using Basic with user '***'\n"},
      {"GET /a/b@c//d@e HTTP/1.1\r\n", "GET /a/b@c//***@e HTTP/1.1\r\n"},
      {"Location: http://host/path@x?#y\r\n", "Location: http://host/path@x?***\r\n"},
      {"Location: http://host/a\r\n", "Location: http://host/a\r\n"},
  };
  for (const auto& [line, expected] : cases) {
    KivBasStringA masked;
    EXPECT_OK(KivFmwHttpMaskSecrets(line, masked));
    EXPECT_STREQ(masked.CStr(), expected) << line;
  }
}
