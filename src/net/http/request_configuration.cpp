#include <algorithm>

#include "base/text/text_compare.h"
#include "net/http/request.h"
#include "net/http/transfer.h"
#include "net/http/windows_distrust.h"
#include "settings.h"

namespace {

using BodyKind = KivFmwHttpBodyKind;

constexpr char kProtocols[] = "http,https";

// libcurl reads once for each wait, and with its default of 16 KiB the waits cost more than the download.
constexpr long kReceiveBufferSize = 256 * 1024;

// By KivFmwHttpVersion, and by KivFmwHttpProxyType from kHttp on.
constexpr long kCurlVersions[] = {CURL_HTTP_VERSION_NONE, CURL_HTTP_VERSION_1_0, CURL_HTTP_VERSION_1_1};
constexpr long kCurlProxyTypes[] = {CURLPROXY_HTTP,   CURLPROXY_HTTP_1_0, CURLPROXY_SOCKS4,
                                    CURLPROXY_SOCKS5, CURLPROXY_SOCKS4A,  CURLPROXY_SOCKS5_HOSTNAME};

constexpr std::pair<KivFmwHttpAuthSchemes, unsigned long> kCurlAuthSchemes[] = {
    {KivFmwHttpAuthSchemes::kBasic, CURLAUTH_BASIC},        {KivFmwHttpAuthSchemes::kDigest, CURLAUTH_DIGEST},
    {KivFmwHttpAuthSchemes::kDigestIe, CURLAUTH_DIGEST_IE}, {KivFmwHttpAuthSchemes::kNegotiate, CURLAUTH_NEGOTIATE},
    {KivFmwHttpAuthSchemes::kNtlm, CURLAUTH_NTLM},          {KivFmwHttpAuthSchemes::kNtlmWinbind, CURLAUTH_NTLM_WB},
};

constexpr std::pair<const char*, CURLoption> kCurlMethods[] = {
    {"PUT", CURLOPT_UPLOAD}, {"POST", CURLOPT_POST}, {"GET", CURLOPT_HTTPGET}, {"HEAD", CURLOPT_NOBODY}};

bool IsMethod(KivBasStringViewA method, const char* name) { return KivBasCompareTextNoCaseAsciiA(method, name) == 0; }

KivBasResult SetMethodOptions(const KivFmwCurlEasy& easy, const KivBasStringA& method) {
  if (method.IsEmpty()) return BAS_E_INVALIDARG;
  for (const auto& [name, option] : kCurlMethods) {
    if (IsMethod(method, name)) return easy.SetOption(option, 1L);
  }
  KIV_TRY(easy.SetOption(CURLOPT_NOBODY, 1L));
  return easy.SetOption(CURLOPT_CUSTOMREQUEST, method.CStr());
}

// Servers are trusted by Windows' certificate store, and by the one authority that the build may add, unless Windows
// distrusts a certificate of their chain.
KivBasResult SetTrustOptions(const KivFmwCurlEasy& easy) {
  KIV_TRY(easy.SetOption(CURLOPT_SSL_VERIFYPEER, 1L));
  KIV_TRY(easy.SetOption(CURLOPT_SSL_VERIFYHOST, 2L));
  KIV_TRY(easy.SetOption(CURLOPT_SSL_OPTIONS, long{CURLSSLOPT_NATIVE_CA}));
  KIV_TRY(easy.SetOption(CURLOPT_SSL_CTX_FUNCTION, &KivFmwHttpRefuseDistrustedChains));
  if (const KivBasStringViewA authority = kSettingExtraCaFile; !authority.IsEmpty()) {
    curl_blob blob{const_cast<char*>(authority.Data()), authority.Length(), CURL_BLOB_NOCOPY};
    KIV_TRY(easy.SetOption(CURLOPT_CAINFO_BLOB, &blob));
  }
  return BAS_OK;
}

KivBasResult SetEncodingOption(const KivFmwCurlEasy& easy, KivFmwHttpEncodings encodings) {
  KivBasStringA names;
  for (const auto& [encoding, name] : kHttpEncodingNames) {
    if (HasFlag(encodings, encoding)) KIV_TRY(names.Append(names.IsEmpty() ? "" : ",", name));
  }
  return names.IsEmpty() ? BAS_OK : easy.SetOption(CURLOPT_ACCEPT_ENCODING, names.CStr());
}

KivBasResult AppendLine(const char* line, KivFmwCurlList& list) {
  curl_slist* const first = curl_slist_append(list.Get(), line);
  if (!first) return BAS_E_OUTOFMEMORY;
  if (!list) list.Reset(first);
  return BAS_OK;
}

// libcurl leaves out a header whose line ends at its colon, and sends one whose line ends at a semicolon with an empty
// value.
KivBasResult AppendHeader(const KivBasStringA& line, KivFmwCurlList& list) {
  if (!KivFmwHttpHeaderItem(line).GetValue().IsEmpty()) return AppendLine(line.CStr(), list);
  KivBasStringA empty;
  KIV_TRY(empty.Concat(KivFmwHttpHeaderItem(line).GetName(), ';'));
  return AppendLine(empty.CStr(), list);
}

const char* ContentTypeLine(BodyKind kind) {
  if (kind == BodyKind::kMultipartForm) return "Content-Type: multipart/form-data";
  return kind == BodyKind::kUrlEncodedForm ? "Content-Type: application/x-www-form-urlencoded" : "Content-Type:";
}

}  // namespace

KivBasResult KivFmwHttpRequest::Configure(KivFmwHttpTransfer& transfer) {
  const KivFmwCurlEasy& easy = transfer.GetEasyHandle();
  KIV_TRY(SetTrustOptions(easy));
  if (settings_.verifier) KIV_TRY(transfer.Isolate());
  KIV_TRY(transfer.InstallCallbacks({.max_header_bytes = settings_.max_header_bytes,
                                     .max_body_bytes = settings_.max_body_bytes,
                                     .upload_stream = settings_.upload_stream,
                                     .response_stream = settings_.response_stream,
                                     .progress_sink = progress_sink_,
                                     .progress_context = progress_context_,
                                     .logger = settings_.logger}));
  KIV_TRY(ConfigureTarget(transfer));
  KIV_TRY(ConfigureHeaders(transfer));
  KIV_TRY(ConfigureAuthentication(transfer));
  KIV_TRY(SetEncodingOption(easy, settings_.encodings));
  KIV_TRY(ConfigureProxy(transfer));
  KIV_TRY(easy.SetOption(CURLOPT_FILETIME, 1L));
  // A name is resolved for each connection that is made to it, so that one that has moved is followed at once, on
  // either thread. A kept connection keeps the address that it was made to.
  KIV_TRY(easy.SetOption(CURLOPT_DNS_CACHE_TIMEOUT, 0L));
  KIV_TRY(easy.SetOption(CURLOPT_BUFFERSIZE, kReceiveBufferSize));
  if (settings_.connect_seconds != 0)
    KIV_TRY(easy.SetOption(CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings_.connect_seconds)));
  if (settings_.total_seconds != 0)
    KIV_TRY(easy.SetOption(CURLOPT_TIMEOUT, static_cast<long>(settings_.total_seconds)));
  if (settings_.low_speed_seconds != 0) {
    KIV_TRY(easy.SetOption(CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(settings_.low_speed_limit)));
    KIV_TRY(easy.SetOption(CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings_.low_speed_seconds)));
  }
  return HandOverForm(transfer);
}

KivBasResult KivFmwHttpRequest::ConfigureTarget(KivFmwHttpTransfer& transfer) const {
  const KivFmwCurlEasy& easy = transfer.GetEasyHandle();
  KIV_TRY(easy.SetOption(CURLOPT_PROTOCOLS_STR, kProtocols));
  KIV_TRY(easy.SetOption(CURLOPT_REDIR_PROTOCOLS_STR, kProtocols));
  KIV_TRY(easy.SetOption(CURLOPT_FOLLOWLOCATION, 1L));
  // Without its sign, "no limit" is the largest.
  const auto redirects = static_cast<long>(std::min<uint32_t>(settings_.redirect_limit, settings_.max_redirects));
  KIV_TRY(easy.SetOption(CURLOPT_MAXREDIRS, redirects));
  KIV_TRY(SetMethodOptions(easy, settings_.method));
  KIV_TRY(easy.SetOption(CURLOPT_URL, settings_.url.CStr()));
  const auto version = static_cast<size_t>(settings_.version);
  if (version >= std::size(kCurlVersions)) return BAS_E_NOT_AVAILABLE;
  return easy.SetOption(CURLOPT_HTTP_VERSION, kCurlVersions[version]);
}

// A line that ends at its colon keeps libcurl from adding that header itself.
KivBasResult KivFmwHttpRequest::ConfigureHeaders(KivFmwHttpTransfer& transfer) const {
  const KivFmwCurlEasy& easy = transfer.GetEasyHandle();
  KivFmwCurlList list;
  if (const bool is_put = IsMethod(settings_.method, "PUT"); is_put || IsMethod(settings_.method, "POST")) {
    KIV_TRY(AppendLine(is_put ? "Transfer-Encoding:" : ContentTypeLine(form_.kind_), list));
    KIV_TRY(AppendLine("Expect:", list));
    KIV_TRY(easy.SetOption(is_put ? CURLOPT_INFILESIZE_LARGE : CURLOPT_POSTFIELDSIZE_LARGE,
                           curl_off_t{settings_.content_length}));
  }
  KIV_TRY(AppendLine("Accept:", list));

  const KivBasStringViewA user_agent = KivFmwHttpRequestHeaderName(KivFmwHttpHeaderId::kUserAgent);
  for (const KivBasStringA& line : settings_.headers) {
    // libcurl sends no empty user agent of its own.
    const KivBasStringViewA value = KivFmwHttpHeaderItem(line).GetValue();
    if (KivFmwHttpHeaderNameCompare(line, user_agent) == 0 && !value.IsEmpty()) {
      KIV_TRY(easy.SetOption(CURLOPT_USERAGENT, value.Data()));
    } else {
      KIV_TRY(AppendHeader(line, list));
    }
  }
  return transfer.SetHeaderList(std::move(list));
}

KivBasResult KivFmwHttpRequest::ConfigureAuthentication(KivFmwHttpTransfer& transfer) const {
  unsigned long schemes = 0;
  for (const auto& [ours, curls] : kCurlAuthSchemes) {
    if (HasFlag(settings_.auth_schemes, ours)) schemes |= curls;
  }
  if (schemes == 0) return BAS_OK;
  const KivFmwCurlEasy& easy = transfer.GetEasyHandle();
  KIV_TRY(easy.SetOption(CURLOPT_HTTPAUTH, schemes));
  KIV_TRY(easy.SetOption(CURLOPT_USERNAME, credentials_.user.CStr()));
  return easy.SetOption(CURLOPT_PASSWORD, credentials_.password.CStr());
}

KivBasResult KivFmwHttpRequest::ConfigureProxy(KivFmwHttpTransfer& transfer) const {
  const KivFmwCurlEasy& easy = transfer.GetEasyHandle();
  if (settings_.proxy_type == KivFmwHttpProxyType::kNone) return easy.SetOption(CURLOPT_PROXY, "");
  KIV_TRY(easy.SetOption(CURLOPT_PROXY, settings_.proxy_host.CStr()));
  KIV_TRY(easy.SetOption(CURLOPT_PROXYPORT, long{proxy_port_}));
  if (const size_t type = static_cast<size_t>(settings_.proxy_type) - 1; type < std::size(kCurlProxyTypes))
    KIV_TRY(easy.SetOption(CURLOPT_PROXYTYPE, kCurlProxyTypes[type]));

  if (proxy_auth_schemes_ == 0) return BAS_OK;
  KIV_TRY(easy.SetOption(CURLOPT_PROXYAUTH, static_cast<unsigned long>(proxy_auth_schemes_)));
  const auto& [user, password] = proxy_credentials_;
  if (!user.IsEmpty()) KIV_TRY(easy.SetOption(CURLOPT_PROXYUSERNAME, user.CStr()));
  return password.IsEmpty() ? BAS_OK : easy.SetOption(CURLOPT_PROXYPASSWORD, password.CStr());
}

KivBasResult KivFmwHttpRequest::HandOverForm(KivFmwHttpTransfer& transfer) {
  if (form_.parts_.IsEmpty() && form_.kind_ != BodyKind::kUrlEncodedForm) return BAS_OK;
  KivFmwHttpForm form = std::exchange(form_, {});
  return form.kind_ == BodyKind::kMultipartForm ? transfer.SetMultipartBody(form.parts_)
                                                : transfer.SetUrlEncodedBody(std::move(form.encoded_));
}
