#include "net/http/response.h"

#include "base/text/text_compare.h"
#include "net/http/certificate_chain.h"
#include "net/http/request.h"
#include "net/http/session.h"
#include "net/http/transfer.h"

namespace {

constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600;
constexpr uint64_t kTicksPerSecond = 10'000'000;

KivBasResult Copy(KivBasStringViewA text, KivBasStringA& out) { return out.Assign(text); }
KivBasResult Copy(KivBasStringViewA text, KivBasString& out) { return out.AssignAnsi(text); }

KivBasResult GetText(const KivFmwHttpTransfer& transfer, CURLINFO info, auto& out) {
  char* text = nullptr;
  KIV_TRY(transfer.GetEasyHandle().GetInfo(info, text));
  return text ? Copy(text, out) : FMW_E_NO_ENDPOINT;
}

KivBasResult GetNumber(const KivFmwHttpTransfer& transfer, CURLINFO info, curl_off_t& number) {
  KIV_TRY(transfer.GetEasyHandle().GetInfo(info, number));
  return number == -1 ? FMW_E_NO_ENDPOINT : BAS_OK;
}

}  // namespace

KivFmwHttpResponse::KivFmwHttpResponse(KivFmwHttpRequest& request)
    : request_(request),
      version_(request.settings_.version),
      verifier_(request.settings_.verifier),
      headers_(request.settings_.encodings) {}

KivFmwHttpResponse::~KivFmwHttpResponse() = default;

KivBasResult KivFmwHttpResponse::Prepare() {
  KIV_TRY(transfer_.Create(*request_.session_, headers_));
  return transfer_->Initialize();
}

KivBasResult KivFmwHttpResponse::GetStatus(uint16_t& status) const {
  long code = 0;
  KIV_TRY(transfer_->GetEasyHandle().GetInfo(CURLINFO_RESPONSE_CODE, code));
  status = static_cast<uint16_t>(code);
  return BAS_OK;
}

KivBasResult KivFmwHttpResponse::GetEffectiveUrl(KivBasStringA& url) const {
  return GetText(*transfer_, CURLINFO_EFFECTIVE_URL, url);
}

KivBasResult KivFmwHttpResponse::GetEffectiveUrl(KivBasString& url) const {
  return GetText(*transfer_, CURLINFO_EFFECTIVE_URL, url);
}

KivBasResult KivFmwHttpResponse::GetContentType(KivBasStringA& type) const {
  return GetText(*transfer_, CURLINFO_CONTENT_TYPE, type);
}

KivBasResult KivFmwHttpResponse::GetContentType(KivBasString& type) const {
  return GetText(*transfer_, CURLINFO_CONTENT_TYPE, type);
}

KivBasResult KivFmwHttpResponse::GetContentLength(uint64_t& length) const {
  curl_off_t number = 0;
  KIV_TRY(GetNumber(*transfer_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, number));
  length = number;
  return BAS_OK;
}

KivBasResult KivFmwHttpResponse::GetLastModified(uint64_t& file_time) const {
  curl_off_t seconds = 0;
  KIV_TRY(GetNumber(*transfer_, CURLINFO_FILETIME_T, seconds));
  file_time = (seconds + kSecondsFrom1601To1970) * kTicksPerSecond;
  return BAS_OK;
}

KivBasResult KivFmwHttpResponse::FindHeader(KivBasStringViewA name, KivBasStringViewA& value) const {
  const auto line = headers_.lines().Find(name);
  if (!line) return FMW_E_NO_ENDPOINT;
  value = KivFmwHttpHeaderItem(*line).GetValue().Trimmed();
  return BAS_OK;
}

KivBasResult KivFmwHttpResponse::GetHeader(KivBasStringViewA name, KivBasStringA& value) const {
  KivBasStringViewA found;
  KIV_TRY(FindHeader(name, found));
  return value.Assign(found);
}

KivBasResult KivFmwHttpResponse::GetHeader(KivBasStringView name, KivBasString& value) const {
  KivBasStringA narrow_name;
  KIV_TRY(narrow_name.AssignFromWide(name));
  KivBasStringViewA found;
  KIV_TRY(FindHeader(narrow_name, found));
  return value.AssignAnsi(found);
}

KivBasResult KivFmwHttpResponse::GetHeaderById(KivFmwHttpHeaderId id, KivBasStringA& value) const {
  if (id >= KivFmwHttpHeaderId::kResponseCount) return BAS_E_INVALIDARG;
  return GetHeader(KivFmwHttpResponseHeaderName(id), value);
}

KivBasResult KivFmwHttpResponse::GetHeaderById(KivFmwHttpHeaderId id, KivBasString& value) const {
  KivBasStringA narrow;
  KIV_TRY(GetHeaderById(id, narrow));
  return value.AssignAnsi(narrow);
}

KivBasStream& KivFmwHttpResponse::GetBody() { return transfer_->GetBody(); }

bool KivFmwHttpResponse::IsBodyBuffered() const { return transfer_->IsBodyBuffered(); }

// Every request of such a send took a new connection and made a whole handshake, so the certificates that libcurl
// kept are those of the connection that gave the last answer, when that came over TLS.
KivBasResult KivFmwHttpResponse::VerifyCertificates() const {
  if (!verifier_) return BAS_OK;
  const char* scheme = nullptr;
  KIV_TRY(transfer_->GetEasyHandle().GetInfo(CURLINFO_SCHEME, scheme));
  if (!scheme || KivBasCompareTextNoCaseAsciiA(scheme, "https") != 0) return HTTP_E_UNVERIFIED;
  curl_certinfo* info = nullptr;
  KIV_TRY(transfer_->GetEasyHandle().GetInfo(CURLINFO_CERTINFO, info));
  KivBasVector<KivBasByteVector> certificates;
  if (info) KIV_TRY(KivFmwHttpReadCertificateChain(*info, certificates));
  KivFmwHttpCertificateChain chain(std::move(certificates));
  return verifier_->Verify(chain);
}

void KivFmwHttpResponse::OnComplete(KivBasResult result, KivFmwHttpCompletionSink& sink, uint32_t context) {
  // The request keeps the session alive, and cannot end before CompletionDone.
  KivFmwHttpSession& session = *request_.session_;
  KivBasCsGuard guard(session.GetLock());
  (void)request_.in_flight_.EraseKey(this);
  session.BeginCompletion(request_);
  guard.Leave();

  auto self = KivBasRefPtr<KivFmwHttpResponse>::Adopt(this);
  result = transfer_->Outcome(result);
  if (Succeeded(result)) {
    transfer_->FinishBody();
    result = VerifyCertificates();
  }
  if (Failed(result)) self.Reset();
  sink.OnComplete(result, std::move(self), context);
  session.CompletionDone();
}
