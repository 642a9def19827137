#include "net/http/request.h"

#include "base/format/number_writer.h"
#include "base/time/date_time.h"
#include "net/http/session.h"
#include "net/http/transfer.h"

namespace {

using HeaderId = KivFmwHttpHeaderId;
using BodyKind = KivFmwHttpBodyKind;

constexpr KivBasStringViewA kWhiteSpace = " \t\n\r\v";

bool IsNamed(KivBasStringViewA name, HeaderId id) {
  return KivFmwHttpIsHeaderNamed(name, KivFmwHttpRequestHeaderName(id));
}

}  // namespace

KivFmwHttpRequest::KivFmwHttpRequest(KivFmwHttpSession& session) : session_(KivBasShare(&session)) {}

KivFmwHttpRequest::~KivFmwHttpRequest() { session_->WaitForCompletionOf(*this); }

KivBasResult KivFmwHttpRequest::StoreHeader(KivBasStringViewA name, KivBasStringViewA value) {
  value = value.TrimmedRight(kWhiteSpace);
  // Anything else would end the name early, fold the line into the one before it, or reach the server changed.
  KIV_TRY(KivFmwHttpCheckHeader(name, value));
  int64_t content_length = settings_.content_length;
  if (IsNamed(name, HeaderId::kContentLength)) KIV_TRY(KivFmwHttpParseDecimalA(value, content_length));

  KivBasStringA line;
  KIV_TRY(line.Concat(name, ':', value));
  const KivBasResult stored = settings_.headers.Insert(std::move(line));
  if (Succeeded(stored)) settings_.content_length = content_length;
  return stored;
}

KivBasResult KivFmwHttpRequest::StoreHeader(HeaderId id, KivBasStringView value) {
  KivBasStringA narrow;
  KIV_TRY(KivFmwHttpToAnsi(value, narrow));
  return StoreHeader(KivFmwHttpRequestHeaderName(id), narrow);
}

KivBasResult KivFmwHttpRequest::StoreDate(HeaderId id, uint64_t file_time) {
  KivBasDateTime time;
  KIV_TRY(time.FromFileTime(file_time));
  KivBasString text;
  KIV_TRY(time.FormatAsLocal(KivBasTimeStyle::kRfc1123, text));
  return StoreHeader(id, text);
}

KivBasResult KivFmwHttpRequest::AddHeader(KivBasStringViewA name, KivBasStringViewA value) {
  KIV_TRY(StoreHeader(name, value));
  return BAS_OK;
}

KivBasResult KivFmwHttpRequest::AddHeader(KivBasStringView name, KivBasStringView value) {
  KivBasStringA narrow_name;
  KivBasStringA narrow_value;
  KIV_TRY(KivFmwHttpToAnsi(name, narrow_name));
  KIV_TRY(KivFmwHttpToAnsi(value, narrow_value));
  return AddHeader(narrow_name, narrow_value);
}

KivBasResult KivFmwHttpRequest::AddHeaderById(HeaderId id, KivBasStringViewA value) {
  return id < HeaderId::kRequestCount ? AddHeader(KivFmwHttpRequestHeaderName(id), value) : BAS_E_INVALIDARG;
}

KivBasResult KivFmwHttpRequest::AddHeaderById(HeaderId id, KivBasStringView value) {
  KivBasStringA narrow;
  KIV_TRY(KivFmwHttpToAnsi(value, narrow));
  return AddHeaderById(id, narrow);
}

KivBasResult KivFmwHttpRequest::RemoveHeader(KivBasStringViewA name) {
  if (IsNamed(name, HeaderId::kContentLength)) settings_.content_length = 0;
  (void)settings_.headers.EraseKey(name.TrimmedRight(kWhiteSpace));
  return BAS_OK;
}

KivBasResult KivFmwHttpRequest::RemoveHeader(KivBasStringView name) {
  KivBasStringA narrow;
  const KivBasResult converted = KivFmwHttpToAnsi(name, narrow);
  // No header has a name that the code page cannot hold, and one that looks like it must not go in its place.
  if (converted == BAS_E_INVALIDARG) return BAS_OK;
  KIV_TRY(converted);
  return RemoveHeader(narrow);
}

KivBasResult KivFmwHttpRequest::RemoveHeaderById(HeaderId id) {
  return id < HeaderId::kRequestCount ? RemoveHeader(KivFmwHttpRequestHeaderName(id)) : BAS_E_INVALIDARG;
}

KivBasResult KivFmwHttpRequest::SetContentLength(int64_t length) {
  if (length < 0) return BAS_E_INVALIDARG;
  KivBasString text;
  KIV_TRY(BasFormatSignedInt64Text(length, text));
  return AddHeaderById(HeaderId::kContentLength, text);
}

KivBasResult KivFmwHttpRequest::SetContentType(KivBasStringViewA type) {
  return StoreHeader(KivFmwHttpRequestHeaderName(HeaderId::kContentType), type);
}

KivBasResult KivFmwHttpRequest::SetContentType(KivBasStringView type) {
  return StoreHeader(HeaderId::kContentType, type);
}

KivBasResult KivFmwHttpRequest::SetDate(uint64_t file_time) { return StoreDate(HeaderId::kDate, file_time); }

KivBasResult KivFmwHttpRequest::SetIfModifiedSince(uint64_t file_time) {
  return StoreDate(HeaderId::kIfModifiedSince, file_time);
}

KivBasResult KivFmwHttpRequest::SetUploadStream(KivBasStream* stream) {
  const bool has_form = form_.kind_ != BodyKind::kNone && form_.kind_ != BodyKind::kStream;
  if (has_form) return stream ? BAS_E_INVALIDARG : BAS_OK;
  settings_.upload_stream = stream;
  form_.kind_ = stream ? BodyKind::kStream : BodyKind::kNone;
  return BAS_OK;
}

KivBasResult KivFmwHttpRequest::BeginForm(BodyKind kind, KivFmwHttpForm*& form) {
  if (form_.kind_ != BodyKind::kNone && form_.kind_ != kind) return BAS_E_INVALIDARG;
  KIV_TRY(SetMethod("POST"));
  form_.kind_ = kind;
  form = &form_;
  return BAS_OK;
}

KivBasResult KivFmwHttpRequest::BeginMultipartForm(KivFmwHttpForm*& form) {
  return BeginForm(BodyKind::kMultipartForm, form);
}

KivBasResult KivFmwHttpRequest::BeginUrlEncodedForm(KivFmwHttpForm*& form) {
  return BeginForm(BodyKind::kUrlEncodedForm, form);
}

void KivFmwHttpRequest::SetProgressSink(KivFmwHttpProgressSink* sink, uint32_t context) {
  progress_sink_ = sink;
  progress_context_ = context;
}

void KivFmwHttpRequest::Settings::Limit(const KivFmwHttpLimits& limits) {
  low_speed_limit = limits.stall_bytes_per_second;
  low_speed_seconds = limits.stall_seconds;
  connect_seconds = limits.connect_seconds;
  total_seconds = limits.total_seconds;
  max_header_bytes = limits.max_header_bytes;
  max_body_bytes = limits.max_body_bytes;
}

void KivFmwHttpRequest::SetLowSpeedLimit(uint32_t bytes_per_second, uint32_t milliseconds) {
  settings_.low_speed_limit = bytes_per_second;
  settings_.low_speed_seconds = static_cast<uint32_t>((uint64_t{milliseconds} + 999) / 1000);
}

KivBasResult KivFmwHttpRequest::Credentials::Assign(KivBasStringView new_user, KivBasStringView new_password) {
  Credentials converted;
  KIV_TRY(KivFmwHttpToAnsi(new_user, converted.user));
  KIV_TRY(KivFmwHttpToAnsi(new_password, converted.password));
  *this = std::move(converted);
  return BAS_OK;
}

KivBasResult KivFmwHttpRequest::SetAuthentication(KivFmwHttpAuthSchemes schemes, KivBasStringView user,
                                                  KivBasStringView password) {
  KIV_TRY(credentials_.Assign(user, password));
  settings_.auth_schemes = schemes;
  return BAS_OK;
}

KivBasResult KivFmwHttpRequest::SetProxy(KivBasStringView host, uint32_t port, KivFmwHttpProxyType type,
                                         uint32_t curl_auth_schemes, KivBasStringView user, KivBasStringView password) {
  KivBasStringA narrow_host;
  KIV_TRY(KivFmwHttpToAnsi(host, narrow_host));
  KIV_TRY(proxy_credentials_.Assign(user, password));
  settings_.proxy_host = std::move(narrow_host);
  settings_.proxy_type = type;
  proxy_port_ = static_cast<uint16_t>(port);
  proxy_auth_schemes_ = curl_auth_schemes;
  return BAS_OK;
}

void KivFmwHttpRequest::ClearProxy() {
  settings_.proxy_type = KivFmwHttpProxyType::kNone;
  settings_.proxy_host.Clear();
}

void KivFmwHttpRequest::Reset() {
  settings_ = Settings();
  form_ = KivFmwHttpForm();
}

KivBasResult KivFmwHttpRequest::CreateResponse(KivBasRefPtr<KivFmwHttpResponse>& response) {
  KIV_TRY(response.Create(*this));
  KIV_TRY(response->Prepare());
  return Configure(*response->transfer_);
}

KivBasResult KivFmwHttpRequest::Send(KivBasRefPtr<KivFmwHttpResponse>& response, uint32_t timeout_ms,
                                     KivBasWaitHandle* cancel_event) {
  KivBasRefPtr<KivFmwHttpResponse> created;
  KIV_TRY(CreateResponse(created));
  KIV_TRY(created->transfer_->Perform(timeout_ms, cancel_event));
  KIV_TRY(created->VerifyCertificates());
  response = std::move(created);
  return BAS_OK;
}

KivBasResult KivFmwHttpRequest::SendAsync(KivFmwHttpCompletionSink& sink, uint32_t context, uint32_t timeout_ms) {
  KivBasRefPtr<KivFmwHttpResponse> created;
  KIV_TRY(CreateResponse(created));
  KivFmwHttpResponse* const response = created.Get();

  // While the lock is held the send cannot complete, and CancelAll finds it either whole or not at all.
  const KivBasCsGuard guard(session_->GetLock());
  KIV_TRY(in_flight_.Insert(response));
  const KivBasResult submitted = response->transfer_->Submit(
      [response, &sink, context](KivBasResult result) { response->OnComplete(result, sink, context); }, timeout_ms);
  if (Failed(submitted)) {
    (void)in_flight_.EraseKey(response);
    return submitted;
  }
  (void)created.Detach();
  return BAS_OK;
}

void KivFmwHttpRequest::CancelAll() {
  const KivBasCsGuard guard(session_->GetLock());
  for (KivFmwHttpResponse* response : in_flight_) response->transfer_->Cancel();
}
