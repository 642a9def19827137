#pragma once

#include "base/containers/header_line_set.h"
#include "base/object/enumerator.h"
#include "base/text/string.h"

// The numbers of Windows' HTTP_HEADER_ID. The first twenty serve both directions; from there on, requests and responses
// count apart.
enum class KivFmwHttpHeaderId : uint32_t {
  kCacheControl,
  kConnection,
  kDate,
  kKeepAlive,
  kPragma,
  kTrailer,
  kTransferEncoding,
  kUpgrade,
  kVia,
  kWarning,
  kAllow,
  kContentLength,
  kContentType,
  kContentEncoding,
  kContentLanguage,
  kContentLocation,
  kContentMd5,
  kContentRange,
  kExpires,
  kLastModified,

  kAccept = 20,
  kAcceptCharset,
  kAcceptEncoding,
  kAcceptLanguage,
  kAuthorization,
  kCookie,
  kExpect,
  kFrom,
  kHost,
  kIfMatch,
  kIfModifiedSince,
  kIfNoneMatch,
  kIfRange,
  kIfUnmodifiedSince,
  kMaxForwards,
  kProxyAuthorization,
  kReferer,
  kRange,
  kTe,
  kTranslate,
  kUserAgent,
  kRequestCount,

  kAcceptRanges = 20,
  kAge,
  kEtag,
  kLocation,
  kProxyAuthenticate,
  kRetryAfter,
  kServer,
  kSetCookie,
  kVary,
  kWwwAuthenticate,
  kResponseCount,
};

// An id outside the table counts as the first.
const char* KivFmwHttpRequestHeaderName(KivFmwHttpHeaderId id);
const char* KivFmwHttpResponseHeaderName(KivFmwHttpHeaderId id);

// Whether the text is a header name that HTTP allows: one or more of its token characters, and nothing else.
bool KivFmwHttpIsToken(KivBasStringViewA text);

// Whether the text, without the white space around it, is that name in any case.
bool KivFmwHttpIsHeaderNamed(KivBasStringViewA text, KivBasStringViewA name);

// Whether a request may send the header just as it is, or else BAS_E_INVALIDARG: the name is a token other than
// Accept-Encoding, and the value has no control character but tabs. Since a request always carries its host, and
// libcurl would leave out an empty one, Host needs a value.
KivBasResult KivFmwHttpCheckHeader(KivBasStringViewA name, KivBasStringViewA value);

// To the ANSI code page, or BAS_E_INVALIDARG when the code page has not each character of the text, and would send
// another in its place.
KivBasResult KivFmwHttpToAnsi(KivBasStringView text, KivBasStringA& narrow);

// Digits with optional white space around them. Anything else, and a number beyond the type, is BAS_E_INVALID_DATA.
KivBasResult KivFmwHttpParseDecimalA(KivBasStringViewA text, int64_t& number);
KivBasResult KivFmwHttpParseDecimalW(KivBasStringView text, int64_t& number);

// Copies header lines for the log, without the values of those that carry credentials, with each URL in them masked
// by KivLogMaskUrls, and without the user that libcurl names.
KivBasResult KivFmwHttpMaskSecrets(KivBasStringViewA lines, KivBasStringA& masked);

// A view of one header line. The value is all that follows the colon, with its blanks and its line break.
class KivFmwHttpHeaderItem {
 public:
  KivFmwHttpHeaderItem() = default;
  explicit KivFmwHttpHeaderItem(KivBasStringViewA line) : line_(line) {}

  KivBasStringViewA GetName() const { return line_.Left(line_.FindChar(':')); }
  KivBasStringViewA GetValue() const { return line_.Mid(GetName().Length() + 1); }
  KivBasResult GetName(KivBasString& name) const { return name.AssignAnsi(GetName()); }
  KivBasResult GetValue(KivBasString& value) const { return value.AssignAnsi(GetValue()); }
  // The name and the value without the white space around it, as a request would send them back, or
  // BAS_E_INVALIDARG when it would refuse them, send them otherwise, or when they name the host.
  KivBasResult GetToSendBack(KivBasStringPair& header) const;

 private:
  KivBasStringViewA line_;
};

// Walks a set of header lines, which must outlive it and not change meanwhile.
class KivBasListEnumerator final : public KivBasEnumerator<KivFmwHttpHeaderItem> {
 public:
  explicit KivBasListEnumerator(const KivBasStringSetA& lines) : lines_(lines), current_(lines.begin()) {}

  KivBasResult Next(KivFmwHttpHeaderItem& item) override;
  KivBasResult MoveNext() override;
  KivBasResult Reset() override;

 private:
  bool AtEnd() const { return current_ == lines_.end(); }

  const KivBasStringSetA& lines_;
  KivBasStringSetA::ConstIterator current_;
};
