// Carries out the JSON list of steps on its standard input with one request and one query. It prints a JSON list of all
// that the sends gave, and ends with the result of a step that fails.

#include <condition_variable>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "formats/trust/openssl_library.h"
#include "log/deliverable.h"
#include "net/http/engine.h"
#include "net/http/query.h"
#include "net/http/session.h"
#include "system/files/file_stream.h"
#include "system/process/system_entry_point.h"
#include "system/startup/framework.h"
#include "tests/support/streams.h"

#include <wincrypt.h>

namespace {

using Json = nlohmann::json;

const KivBasFrameworkStatics statics;
const KivFmwOpenSslLibrary openssl;

KivBasString Wide(const std::string& text) {
  KivBasString wide;
  (void)wide.AssignUtf8(text);
  return wide;
}

std::string Utf8(KivBasStringView text) {
  KivBasStringA narrow;
  (void)narrow.AssignUtf8FromWide(text);
  return narrow.CStr();
}

Json Describe(KivFmwHttpResponse& response) {
  Json out{{"headers", Json::array()}};
  KivBasString text;
  if (uint16_t status = 0; Succeeded(response.GetStatus(status))) out["status"] = status;
  if (uint64_t length = 0; Succeeded(response.GetContentLength(length))) out["length"] = length;
  if (uint64_t time = 0; Succeeded(response.GetLastModified(time))) out["modified"] = time;
  if (Succeeded(response.GetEffectiveUrl(text))) out["url"] = Utf8(text);
  if (Succeeded(response.GetContentType(text))) out["type"] = Utf8(text);
  if (Succeeded(response.GetHeaderById(KivFmwHttpHeaderId::kEtag, text))) out["etag"] = Utf8(text);
  KivBasListEnumerator headers = response.CreateHeaderEnumerator();
  for (KivFmwHttpHeaderItem item; Succeeded(headers.Next(item)); (void)headers.MoveNext()) {
    KivBasString name;
    if (Succeeded(item.GetName(name)) && Succeeded(item.GetValue(text)))
      out["headers"].push_back(Json::array({Utf8(name), Utf8(text)}));
  }
  KivBasMemoryStream body;
  if (response.IsBodyBuffered() && Succeeded(BasStreamCopy(body, response.GetBody(), kToEnd)))
    out["body"] = ContentOf(body);
  return out;
}

// [bytes a second, stall seconds, whole seconds, header bytes, body bytes, connect seconds]
KivFmwHttpLimits LimitsOf(const Json& limits) {
  return {limits[0], limits[1], limits[2], limits[3], limits[4], limits[5]};
}

KivBasResult Fetch(const std::string& url) {
  KivBasRefPtr<KivSetupHttpQuery> query;
  KIV_TRY(CreateHttpQuery({}, query));
  KIV_TRY(query->AddField(L"a", L"b"));
  return query->Send(Wide(url), KivFmwHttpLimitsFor(KivFmwHttpPurpose::kStatistics));
}

// Bound late as in the programs: crypt32.dll's import library would clash with the entries of src/system/imports/.
constinit KivBasSystemEntryPoint<decltype(::CertOpenStore)> open_store(L"crypt32.dll", "CertOpenStore");
constinit KivBasSystemEntryPoint<decltype(::CertAddEncodedCertificateToStore)> add_certificate(
    L"crypt32.dll", "CertAddEncodedCertificateToStore");

// Into Root, or into Disallowed of the machine or of the user.
KivBasResult AddToWindowsStore(const std::vector<uint8_t>& certificate, const wchar_t* name,
                               const std::string& location = "machine") {
  const DWORD flags = location == "user" ? CERT_SYSTEM_STORE_CURRENT_USER : CERT_SYSTEM_STORE_LOCAL_MACHINE;
  HCERTSTORE store = open_store.Get()(CERT_STORE_PROV_SYSTEM_W, 0, 0, flags, name);
  if (!store) return KivBasLastError();
  const bool added = add_certificate.Get()(store, X509_ASN_ENCODING, certificate.data(), certificate.size(),
                                           CERT_STORE_ADD_ALWAYS, nullptr);
  const KivBasResult result = added ? BAS_OK : KivBasLastError();
  CertCloseStore(store, 0);
  return result;
}

class Probe : KivFmwHttpCompletionSink, KivFmwHttpProgressSink, KivFmwHttpCertificateVerifier {
 public:
  KivBasResult Run(const Json& steps) {
    KIV_TRY(KivFmwHttpSession::Acquire(session_));
    KIV_TRY(session_->CreateRequest(request_));
    KIV_TRY(CreateHttpQuery({}, query_));
    KIV_TRY(request_->SetMethod(L"GET"));
    for (const Json& step : steps) KIV_TRY(Do(step[0], step.size() > 1 ? step[1] : Json(), step.back()));
    // The engine has ended by the time the list is printed, so a second completion of a send would be in it.
    request_.Reset();
    session_.Reset();
    std::cout << outcomes_.dump(-1, ' ', true);
    return BAS_OK;
  }

 private:
  KivBasResult Do(const std::string& verb, const Json& first, const Json& last) {
    const std::map<std::string, std::function<void()>> setters = {
        {"version", [&] { request_->SetHttpVersion(first); }},
        {"encodings", [&] { request_->SetAcceptEncoding(first); }},
        {"max_body", [&] { request_->SetMaxBodyBytes(first); }},
        {"max_headers", [&] { request_->SetMaxHeaderBytes(first); }},
        {"max_redirects", [&] { request_->SetMaxRedirects(first); }},
        {"low_speed", [&] { request_->SetLowSpeedLimit(first, last); }},
        {"limits", [&] { request_->SetLimits(LimitsOf(first)); }},
        {"query_limits", [&] { query_limits_ = LimitsOf(first); }},
        {"progress", [&] { request_->SetProgressSink(this, first); }},
        {"verdict", [&] { verdict_ = first, request_->SetCertificateVerifier(this); }},
        {"log", [&] { LogStart(), request_->SetLogger(KivNamedLogger(L".HTTP")); }},
        {"timeout", [&] { timeout_ms_ = first; }},
        {"reset", [&] { request_->Reset(); }},
        {"refusing_stream", [&] { request_->SetResponseStream(&refusing_); }},
        {"send", [&] { Send(nullptr); }},
        {"cancel_all", [&] { request_->CancelAll(); }},
        {"stop", [&] { session_->engine().Stop(); }},
        {"await", [&] { Await(first); }},
        {"query", [&] { Query(first); }},
        {"query_clear", [&] { query_->Clear(); }},
    };
    const std::map<std::string, std::function<KivBasResult()>> calls = {
        {"method", [&] { return request_->SetMethod(Wide(first)); }},
        {"url", [&] { return request_->SetUrl(Wide(first)); }},
        {"header", [&] { return request_->AddHeader(Wide(first), Wide(last)); }},
        {"remove", [&] { return request_->RemoveHeader(Wide(first)); }},
        {"auth", [&] { return request_->SetAuthentication(KivFmwHttpAuthSchemes::kBasic, Wide(first), Wide(last)); }},
        {"proxy", [&] { return request_->SetProxy(L"127.0.0.1", first, KivFmwHttpProxyType::kHttp, 1, L"p", L"q"); }},
        {"upload", [&] { return Upload(first, last); }},
        {"save", [&] { return request_->SetResponseStream(&file_), file_.CreateForWriting(Wide(first)); }},
        {"form", [&] { return request_->BeginUrlEncodedForm(form_); }},
        {"multipart", [&] { return request_->BeginMultipartForm(form_); }},
        {"field", [&] { return form_->AddField(first.get<std::string>(), last.get<std::string>()); }},
        {"file", [&] { return form_->AddFile("file", Wide(first), Wide(last), "application/x-test"); }},
        {"send_cancellable", [&] { return SendCancellable(first); }},
        {"send_async", [&] { return request_->SendAsync(*this, first, timeout_ms_); }},
        {"fetch", [&] { return Fetch(first); }},
        {"trust", [&] { return AddToWindowsStore(first, L"Root"); }},
        {"distrust", [&] { return AddToWindowsStore(first, L"Disallowed", last); }},
        {"query_field", [&] { return query_->AddField(Wide(first), Wide(last)); }},
        {"query_file", [&] { return query_->AddFile(Wide(first), Wide(last)); }},
    };
    if (!setters.contains(verb)) return calls.at(verb)();
    setters.at(verb)();
    return BAS_OK;
  }

  KivBasResult Upload(const std::string& bytes, int64_t announced) {
    upload_.emplace(bytes, 50'000, announced > std::ssize(bytes) ? BAS_E_READ_FAULT : BAS_E_END_OF_DATA);
    KIV_TRY(request_->SetUploadStream(&*upload_));
    return request_->SetContentLength(announced);
  }

  void Send(KivBasEvent* cancel) {
    KivBasRefPtr<KivFmwHttpResponse> response;
    const KivBasResult result = request_->Send(response, timeout_ms_, cancel);
    OnComplete(result, response, 0);
  }

  // The event is set once the address, if there is one, has answered.
  KivBasResult SendCancellable(const Json& url) {
    KivBasEvent cancel;
    KIV_TRY(cancel.Create(KivBasEventReset::kManual));
    const std::jthread canceller([&] {
      if (!url.is_null() && Succeeded(Fetch(url))) (void)cancel.Set();
    });
    Send(&cancel);
    return BAS_OK;
  }

  void Query(const std::string& url) {
    const KivBasResult result = query_->Send(Wide(url), query_limits_);
    const auto& [action, id, reply_url] = query_->GetReply();
    outcomes_.push_back({{"result", result}, {"action", action}, {"id", Utf8(id)}, {"url", Utf8(reply_url)}});
  }

  void Await(size_t count) {
    std::unique_lock lock(mutex_);
    completed_.wait(lock, [&] { return outcomes_.size() >= count; });
  }

  void OnComplete(KivBasResult result, KivBasRefPtr<KivFmwHttpResponse> response, uint32_t context) override {
    Json outcome = response ? Describe(*response) : Json::object();
    outcome.update(std::exchange(notes_, Json::object()));
    outcome.update({{"result", result}, {"context", context}});
    const std::lock_guard lock(mutex_);
    outcomes_.push_back(outcome);
    completed_.notify_all();
  }

  void OnProgress(uint32_t up, uint32_t up_total, uint32_t down, uint32_t down_total, uint32_t context) override {
    notes_["progress"] = {up, up_total, down, down_total, context};
  }

  KivBasResult Verify(KivFmwHttpCertificateChain& chain) override {
    for (KivBasByteVector der; Succeeded(chain.Next(der)); (void)chain.MoveNext())
      notes_["chain"].push_back(std::vector(der.begin(), der.end()));
    return verdict_;
  }

  std::mutex mutex_;
  std::condition_variable completed_;
  Json outcomes_ = Json::array();
  Json notes_ = Json::object();
  KivBasResult verdict_ = BAS_OK;
  uint32_t timeout_ms_ = kInfinite;
  KivFmwHttpLimits query_limits_ = KivFmwHttpLimitsFor(KivFmwHttpPurpose::kStatistics);
  std::optional<TricklingStream> upload_;
  TricklingStream refusing_{"", 1};  // Refuses every write.
  KivBasFileStream file_;
  KivBasRefPtr<KivFmwHttpSession> session_;
  KivBasRefPtr<KivFmwHttpRequest> request_;
  KivBasRefPtr<KivSetupHttpQuery> query_;
  KivFmwHttpForm* form_ = nullptr;
};

}  // namespace

int wmain() {
  if (const KivBasResult started = KivBasStartFramework(); Failed(started)) return ToSigned(started);
  return ToSigned(Probe().Run(Json::parse(std::cin)));
}
