#include "engine/download/http_get_job.h"

#include "engine/download/progress_monitor.h"
#include "log/trace_failure.h"
#include "log/url_secrets.h"
#include "net/http/headers.h"
#include "net/http/request.h"
#include "net/http/response.h"
#include "net/http/results.h"
#include "net/http/session.h"
#include "system/files/write_without_links.h"

namespace {

constexpr uint16_t kStatusOk = 200;

// A product may send the headers back with its next download: those that a request would refuse, send otherwise
// than they came, or that would name another host, are left out.
KivBasResult ListHeaders(const KivFmwHttpResponse& response, KivBasStringPairList& headers) {
  KivBasStringPairList list;
  KivBasListEnumerator lines = response.CreateHeaderEnumerator();
  for (KivBasResult more = lines.Reset(); more == BAS_OK; more = lines.MoveNext()) {
    KivFmwHttpHeaderItem line;
    KIV_TRY(lines.Next(line));
    KivBasStringPair header;
    const KivBasResult taken = line.GetToSendBack(header);
    if (taken == BAS_E_INVALIDARG) continue;
    KIV_TRY(taken);
    KIV_TRY(list.PushBack(std::move(header)));
  }
  headers.Swap(list);
  return BAS_OK;
}

}  // namespace

KivSetupHttpGetJob::KivSetupHttpGetJob(KivNamedLogger logger, KivSetupDownloadProgressMonitor* monitor)
    : logger_(logger), monitor_(monitor) {}

KivSetupHttpGetJob::~KivSetupHttpGetJob() = default;

KivBasResult KivSetupHttpGetJob::Init() {
  KIV_TRY_TRACED(logger_, KivFmwHttpSession::Acquire(session_));
  return BAS_OK;
}

KivBasResult KivSetupHttpGetJob::Run(const KivFmwHttpLimits& limits, KivBasStringView url, KivBasStringView path,
                                     const KivBasStringPairList& headers, KivBasStringPairList& response_headers,
                                     std::optional<uint64_t> expected_size, uint32_t progress_context) {
  if (!session_) return BAS_E_NOT_INITIALIZED;
  KivBasFileStream file;
  KivBasRefPtr<KivFmwHttpRequest> request;
  KIV_TRY(session_->CreateRequest(request));
  KIV_TRY(request->SetMethod("GET"));
  KIV_TRY(request->SetUrl(url));
  request->SetAcceptEncoding(KivFmwHttpEncodings::kAll);
  request->SetLimits(limits);
  request->SetLogger(logger_);
  request->SetProgressSink(monitor_, progress_context);
  // The values stay out of the log: a stored one may be a cookie.
  for (const auto& [name, value] : headers) KIV_TRACE_IF_FAILED(logger_, kError, request->AddHeader(name, value), name);

  // The download folder has a fixed name, which another program may have taken first.
  KIV_TRY_TRACED(logger_, KivBasCreateForWritingWithoutLinks(path, KivBasFileShare::kRead, file), path);
  request->SetResponseStream(&file);
  KivBasRefPtr<KivFmwHttpResponse> response;
  KIV_TRY(request->Send(response));

  uint16_t status = 0;
  KIV_TRY(response->GetStatus(status));
  if (status != kStatusOk) {
    TraceAnswer(KivLogLevel::kError, *response, status);
    return BAS_E_INVALID_DATA;
  }
  uint64_t size = 0;
  KIV_TRY(file.GetSize(size));
  if (expected_size && size < *expected_size) {
    TraceAnswer(KivLogLevel::kError, *response, status);
    KIV_TRACE_ERROR(logger_, HTTP_E_PARTIAL, size, *expected_size);
    return HTTP_E_PARTIAL;
  }
  TraceAnswer(KivLogLevel::kInfo, *response, status);
  KIV_TRACE_IF_FAILED(logger_, kError, ListHeaders(*response, response_headers));
  return file.Close();
}

// A captive portal or a filter answers from a URL of its own, to which the request was redirected, and with a page
// in place of the file: what it answered is named from where it came, so that a reader's failure can be told from a
// server's.
void KivSetupHttpGetJob::TraceAnswer(KivLogLevel level, const KivFmwHttpResponse& response, uint16_t status) const {
  KivBasStringA answered, masked;
  KivBasString shown, type;
  KIV_TRACE_IF_FAILED(logger_, kWarn, response.GetEffectiveUrl(answered));
  KIV_TRACE_IF_FAILED(logger_, kWarn, KivLogMaskUrls(answered, masked));
  KIV_TRACE_IF_FAILED(logger_, kWarn, shown.AssignAnsi(masked));
  (void)response.GetContentType(type);  // A reply need not name one.
  KIV_TRACE(logger_, level, shown, status, type);
}
