#pragma once

#include "base/sync/wait_handle.h"
#include "log/trace.h"
#include "net/http/callbacks.h"
#include "net/http/form.h"
#include "net/http/headers.h"
#include "net/http/limits.h"
#include "net/http/options.h"
#include "net/http/response.h"

class KivFmwHttpSession;
class KivFmwHttpTransfer;

// What is to be sent, and how. One thread at a time sets it up and sends it, as often as it likes; only CancelAll may
// come from another. Narrow text is in the ANSI code page, and wide text is converted to it: wide text with a character
// that the code page lacks, which would go out as another, gives BAS_E_INVALIDARG and changes nothing. Streams and
// callbacks are borrowed.
class KivFmwHttpRequest final : public KivBasRefObject {
 public:
  explicit KivFmwHttpRequest(KivFmwHttpSession& session);
  // No send may be in flight, and the caller may not be one of the request's own completions.
  ~KivFmwHttpRequest() override;

  // A method other than PUT, POST, GET and HEAD is sent as given, and no body is read for it.
  KivBasResult SetMethod(KivBasStringViewA method) { return settings_.method.Assign(method); }
  KivBasResult SetMethod(KivBasStringView method) { return KivFmwHttpToAnsi(method, settings_.method); }
  KivBasResult SetUrl(KivBasStringViewA url) { return settings_.url.Assign(url); }
  KivBasResult SetUrl(KivBasStringView url) { return KivFmwHttpToAnsi(url, settings_.url); }
  void SetHttpVersion(KivFmwHttpVersion version) { settings_.version = version; }

  // A header replaces the one of its name, and goes out as it is given, or not at all: a name must be one of HTTP's
  // tokens, and the white space at the end of a value is dropped. Any other name, a control character other than a
  // tab in the value, an empty Host, and wide text that the ANSI code page cannot hold give BAS_E_INVALIDARG, as does
  // Accept-Encoding, which has SetAcceptEncoding. An empty value goes out as an empty field.
  KivBasResult AddHeader(KivBasStringViewA name, KivBasStringViewA value);
  KivBasResult AddHeader(KivBasStringView name, KivBasStringView value);
  KivBasResult AddHeaderById(KivFmwHttpHeaderId id, KivBasStringViewA value);
  KivBasResult AddHeaderById(KivFmwHttpHeaderId id, KivBasStringView value);
  KivBasResult RemoveHeader(KivBasStringViewA name);
  KivBasResult RemoveHeader(KivBasStringView name);
  KivBasResult RemoveHeaderById(KivFmwHttpHeaderId id);
  KivBasResult SetContentLength(int64_t length);
  // These answer BAS_S_ALREADY_PRESENT when they replace a header.
  KivBasResult SetContentType(KivBasStringViewA type);
  KivBasResult SetContentType(KivBasStringView type);
  KivBasResult SetDate(uint64_t file_time);
  KivBasResult SetIfModifiedSince(uint64_t file_time);

  // A request has one kind of body: a second kind gives BAS_E_INVALIDARG. A stream needs SetContentLength, and a form
  // makes the method POST.
  KivBasResult SetUploadStream(KivBasStream* stream);
  KivBasResult BeginMultipartForm(KivFmwHttpForm*& form);
  KivBasResult BeginUrlEncodedForm(KivFmwHttpForm*& form);

  // Takes the body, also that of an error status, in place of the response's buffer.
  void SetResponseStream(KivBasStream* stream) { settings_.response_stream = stream; }
  void SetLogger(KivNamedLogger logger) { settings_.logger = logger; }
  void SetProgressSink(KivFmwHttpProgressSink* sink, uint32_t context);
  void SetCertificateVerifier(KivFmwHttpCertificateVerifier* verifier) { settings_.verifier = verifier; }
  void SetAcceptEncoding(KivFmwHttpEncodings encodings) { settings_.encodings = encodings; }

  // A request starts with the limits of a control file. Each that the setup makes names its own.
  void SetLimits(const KivFmwHttpLimits& limits) { settings_.Limit(limits); }
  // Of the two redirect limits the smaller holds; -1 is none.
  void SetRedirectLimit(int32_t limit) { settings_.redirect_limit = limit; }
  void SetMaxRedirects(int32_t limit) { settings_.max_redirects = limit; }
  void SetMaxHeaderBytes(uint32_t limit) { settings_.max_header_bytes = limit; }
  void SetMaxBodyBytes(int64_t limit) { settings_.max_body_bytes = limit; }
  // The time is rounded up to whole seconds; 0 turns the check off.
  void SetLowSpeedLimit(uint32_t bytes_per_second, uint32_t milliseconds);
  int32_t GetRedirectLimit() const { return settings_.redirect_limit; }
  uint32_t GetMaxHeaderBytes() const { return settings_.max_header_bytes; }
  int64_t GetMaxBodyBytes() const { return settings_.max_body_bytes; }

  KivBasResult SetAuthentication(KivFmwHttpAuthSchemes schemes, KivBasStringView user, KivBasStringView password);
  // `curl_auth_schemes` are libcurl's CURLAUTH bits. Without a proxy none is used, whatever the environment says.
  KivBasResult SetProxy(KivBasStringView host, uint32_t port, KivFmwHttpProxyType type, uint32_t curl_auth_schemes = 0,
                        KivBasStringView user = {}, KivBasStringView password = {});
  void ClearProxy();

  // A constant answer, for callers that ask it.
  static uint32_t ReturnOne() { return 1; }
  // Back to the defaults, but for the credentials, the proxy's port and the progress sink.
  void Reset();

  // Blocks for the whole transfer. An error status is no failure; net/http/results.h has the codes of those that are.
  KivBasResult Send(KivBasRefPtr<KivFmwHttpResponse>& response, uint32_t timeout_ms = kInfinite,
                    KivBasWaitHandle* cancel_event = nullptr);
  // After a success the sink is called exactly once, on the engine's thread; after a failure never.
  KivBasResult SendAsync(KivFmwHttpCompletionSink& sink, uint32_t context, uint32_t timeout_ms = kInfinite);
  // Each send in flight completes later, with FMW_W_INTERRUPTED unless it had ended already.
  void CancelAll();

 private:
  friend class KivFmwHttpResponse;

  struct Settings {
    Settings() { Limit(KivFmwHttpLimitsFor(KivFmwHttpPurpose::kControlFile)); }
    void Limit(const KivFmwHttpLimits& limits);

    KivNamedLogger logger;
    KivBasStringA method;
    KivFmwHttpVersion version = KivFmwHttpVersion::kHttp11;
    KivBasStringA url;
    KivBasStringSetA headers;
    int64_t content_length = 0;
    KivBasStream* upload_stream = nullptr;
    KivBasStream* response_stream = nullptr;
    uint32_t max_header_bytes = 0;
    int64_t max_body_bytes = 0;
    int32_t redirect_limit = -1;
    int32_t max_redirects = 16;
    KivFmwHttpAuthSchemes auth_schemes = KivFmwHttpAuthSchemes::kNone;
    KivBasStringA proxy_host;
    KivFmwHttpProxyType proxy_type = KivFmwHttpProxyType::kNone;
    KivFmwHttpEncodings encodings = KivFmwHttpEncodings::kNone;
    uint32_t low_speed_limit = 0;
    uint32_t low_speed_seconds = 0;
    uint32_t connect_seconds = 0;
    uint32_t total_seconds = 0;
    KivFmwHttpCertificateVerifier* verifier = nullptr;
  };

  struct Credentials {
    KivBasResult Assign(KivBasStringView new_user, KivBasStringView new_password);

    KivBasStringA user;
    KivBasStringA password;
  };

  KivBasResult StoreHeader(KivBasStringViewA name, KivBasStringViewA value);
  KivBasResult StoreHeader(KivFmwHttpHeaderId id, KivBasStringView value);
  KivBasResult StoreDate(KivFmwHttpHeaderId id, uint64_t file_time);
  KivBasResult BeginForm(KivFmwHttpBodyKind kind, KivFmwHttpForm*& form);
  KivBasResult CreateResponse(KivBasRefPtr<KivFmwHttpResponse>& response);

  // In request_configuration.cpp: they turn the settings into libcurl's options.
  KivBasResult Configure(KivFmwHttpTransfer& transfer);
  KivBasResult ConfigureTarget(KivFmwHttpTransfer& transfer) const;
  KivBasResult ConfigureHeaders(KivFmwHttpTransfer& transfer) const;
  KivBasResult ConfigureAuthentication(KivFmwHttpTransfer& transfer) const;
  KivBasResult ConfigureProxy(KivFmwHttpTransfer& transfer) const;
  KivBasResult HandOverForm(KivFmwHttpTransfer& transfer);

  KivBasRefPtr<KivFmwHttpSession> session_;
  Settings settings_;
  KivFmwHttpForm form_;
  Credentials credentials_;
  Credentials proxy_credentials_;
  uint16_t proxy_port_ = 0;
  uint32_t proxy_auth_schemes_ = 0;
  KivFmwHttpProgressSink* progress_sink_ = nullptr;
  uint32_t progress_context_ = 0;
  KivBasPtrSet<KivFmwHttpResponse> in_flight_;
};
