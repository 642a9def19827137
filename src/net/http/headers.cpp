#include "net/http/headers.h"

#include <algorithm>
#include <span>

#include "base/format/number_parser.h"
#include "base/text/text_compare.h"
#include "log/url_secrets.h"

namespace {

using HeaderId = KivFmwHttpHeaderId;

constexpr const char* kCommonNames[] = {"Cache-Control",
                                        "Connection",
                                        "Date",
                                        "Keep-Alive",
                                        "Pragma",
                                        "Trailer",
                                        "Transfer-Encoding",
                                        "Upgrade",
                                        "Via",
                                        "Warning",
                                        "Allow",
                                        "Content-Length",
                                        "Content-Type",
                                        "Content-Encoding",
                                        "Content-Language",
                                        "Content-Location",
                                        "Content-MD5",
                                        "Content-Range",
                                        "Expires",
                                        "Last-Modified"};
constexpr const char* kRequestNames[] = {"Accept",
                                         "Accept-Charset",
                                         "Accept-Encoding",
                                         "Accept-Language",
                                         "Authorization",
                                         "Cookie",
                                         "Expect",
                                         "From",
                                         "Host",
                                         "If-Match",
                                         "If-Modified-Since",
                                         "If-None-Match",
                                         "If-Range",
                                         "If-Unmodified-Since",
                                         "Max-Forwards",
                                         "Proxy-Authorization",
                                         "Referer",
                                         "Range",
                                         "TE",
                                         "Translate",
                                         "User-Agent"};
constexpr const char* kResponseNames[] = {"Accept-Ranges", "Age",    "ETag",       "Location", "Proxy-Authenticate",
                                          "Retry-After",   "Server", "Set-Cookie", "Vary",     "WWW-Authenticate"};
static_assert(std::size(kCommonNames) + std::size(kRequestNames) == size_t(KivFmwHttpHeaderId::kRequestCount));
static_assert(std::size(kCommonNames) + std::size(kResponseNames) == size_t(KivFmwHttpHeaderId::kResponseCount));

constexpr const char* kSecretNames[] = {"Authorization", "Proxy-Authorization", "Cookie", "Set-Cookie"};

const char* NameOf(KivFmwHttpHeaderId id, std::span<const char* const> own_names) {
  auto index = static_cast<size_t>(id);
  if (index < std::size(kCommonNames)) return kCommonNames[index];
  index -= std::size(kCommonNames);
  return index < own_names.size() ? own_names[index] : kCommonNames[0];
}

template <typename Char>
KivBasResult ParseDecimal(KivBasBasicStringView<Char> text, int64_t& number) {
  text = text.Trimmed();
  if (text.IsEmpty()) return BAS_E_INVALID_DATA;
  int64_t value = 0;
  for (const Char character : text) {
    const int64_t digit = KivBasDigitValue(character);
    if (digit > 9 || value > (INT64_MAX - digit) / 10) return BAS_E_INVALID_DATA;
    value = value * 10 + digit;
  }
  number = value;
  return BAS_OK;
}

// libcurl names the user of each authentication in a line of its own, and a URL's user may be a token.
KivBasResult AppendWithoutUserName(KivBasStringViewA line, KivBasStringA& masked) {
  constexpr KivBasStringViewA kNamed = " with user '";
  const size_t named = line.Find(kNamed);
  if (named == kKivBasNotFound) return masked.Append(line);
  const size_t start = named + kNamed.Length();
  const size_t end = line.FindChar('\'', start);
  return masked.Append(line.Left(start), "***", line.Mid(end));
}

// A request line, a redirect's target or a line of libcurl's own.
KivBasResult AppendWithoutUrlSecrets(KivBasStringViewA line, KivBasStringA& masked) {
  KivBasStringA without_url_secrets;
  KIV_TRY(KivLogMaskUrls(line, without_url_secrets));
  return AppendWithoutUserName(without_url_secrets, masked);
}

}  // namespace

const char* KivFmwHttpRequestHeaderName(KivFmwHttpHeaderId id) { return NameOf(id, kRequestNames); }
const char* KivFmwHttpResponseHeaderName(KivFmwHttpHeaderId id) { return NameOf(id, kResponseNames); }

bool KivFmwHttpIsToken(KivBasStringViewA text) {
  constexpr KivBasStringViewA kMarks = "!#$%&'*+-.^_`|~";
  const auto is_token_character = [&](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || kMarks.Contains(c);
  };
  return !text.IsEmpty() && std::ranges::all_of(text, is_token_character);
}

bool KivFmwHttpIsHeaderNamed(KivBasStringViewA text, KivBasStringViewA name) {
  return KivBasCompareTextNoCaseAsciiA(text.Trimmed(), name) == 0;
}

KivBasResult KivFmwHttpCheckHeader(KivBasStringViewA name, KivBasStringViewA value) {
  const auto is_control = [](char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F; };
  if (!KivFmwHttpIsToken(name) || KivFmwHttpIsHeaderNamed(name, KivFmwHttpRequestHeaderName(HeaderId::kAcceptEncoding)))
    return BAS_E_INVALIDARG;
  if (std::ranges::any_of(value, is_control)) return BAS_E_INVALIDARG;
  const bool is_empty_host =
      value.IsEmpty() && KivFmwHttpIsHeaderNamed(name, KivFmwHttpRequestHeaderName(HeaderId::kHost));
  return is_empty_host ? BAS_E_INVALIDARG : BAS_OK;
}

KivBasResult KivFmwHttpToAnsi(KivBasStringView text, KivBasStringA& narrow) {
  KivBasStringA converted;
  KIV_TRY(converted.AssignFromWide(text));
  KivBasString back;
  KIV_TRY(back.AssignAnsi(converted));
  if (back != text) return BAS_E_INVALIDARG;
  narrow = std::move(converted);
  return BAS_OK;
}

KivBasResult KivFmwHttpParseDecimalA(KivBasStringViewA text, int64_t& number) { return ParseDecimal(text, number); }
KivBasResult KivFmwHttpParseDecimalW(KivBasStringView text, int64_t& number) { return ParseDecimal(text, number); }

KivBasResult KivFmwHttpMaskSecrets(KivBasStringViewA lines, KivBasStringA& masked) {
  masked.Clear();
  while (!lines.IsEmpty()) {
    const KivBasStringViewA line = lines.Left(std::min(lines.FindChar('\n'), lines.Length()) + 1);
    lines = lines.Mid(line.Length());
    const KivBasStringViewA name = KivFmwHttpHeaderItem(line).GetName();
    const bool is_secret =
        std::ranges::any_of(kSecretNames, [name](const char* secret) { return KivFmwHttpIsHeaderNamed(name, secret); });
    KIV_TRY(is_secret ? masked.Append(name, ": ***\r\n") : AppendWithoutUrlSecrets(line, masked));
  }
  return BAS_OK;
}

KivBasResult KivFmwHttpHeaderItem::GetToSendBack(KivBasStringPair& header) const {
  const KivBasStringViewA name = GetName();
  const KivBasStringViewA value = GetValue().Trimmed();
  KIV_TRY(KivFmwHttpCheckHeader(name, value));
  // A request names its own host: one that a reply gave would send it to another.
  if (KivFmwHttpIsHeaderNamed(name, KivFmwHttpRequestHeaderName(HeaderId::kHost))) return BAS_E_INVALIDARG;
  KivBasStringPair converted;
  KIV_TRY(converted.first.AssignAnsi(name));
  KIV_TRY(converted.second.AssignAnsi(value));
  // Bytes that are no character of a code page of two bytes a character come back as others.
  KivBasStringA name_again;
  KivBasStringA value_again;
  KIV_TRY(KivFmwHttpToAnsi(converted.first, name_again));
  KIV_TRY(KivFmwHttpToAnsi(converted.second, value_again));
  if (name_again != name || value_again != value) return BAS_E_INVALIDARG;
  header = std::move(converted);
  return BAS_OK;
}

KivBasResult KivBasListEnumerator::Next(KivFmwHttpHeaderItem& item) {
  if (AtEnd()) return BAS_E_NO_MORE_ITEMS;
  item = KivFmwHttpHeaderItem(*current_);
  return BAS_OK;
}

KivBasResult KivBasListEnumerator::MoveNext() {
  if (!AtEnd()) ++current_;
  return AtEnd() ? BAS_S_NO_MORE_ITEMS : BAS_OK;
}

KivBasResult KivBasListEnumerator::Reset() {
  current_ = lines_.begin();
  return AtEnd() ? BAS_S_NO_MORE_ITEMS : BAS_OK;
}
