#include "net/http/transfer.h"

#include <algorithm>

#include "base/native/nt_api.h"
#include "base/object/scope_guard.h"
#include "net/http/socket_wait.h"

namespace {

uint32_t ClampToUInt32(curl_off_t count) { return static_cast<uint32_t>(std::clamp<curl_off_t>(count, 0, UINT32_MAX)); }

KivBasResult AddPart(curl_mime* form, const KivFmwHttpForm::Part& source) {
  curl_mimepart* const part = curl_mime_addpart(form);
  if (!part) return BAS_E_OUTOFMEMORY;
  KIV_TRY(KivFmwHttpResultFromCurl(curl_mime_name(part, source.name.CStr())));
  if (!source.content_type.IsEmpty())
    KIV_TRY(KivFmwHttpResultFromCurl(curl_mime_type(part, source.content_type.CStr())));
  if (!source.is_file)
    return KivFmwHttpResultFromCurl(curl_mime_data(part, source.content.CStr(), source.content.Length()));
  KIV_TRY(KivFmwHttpResultFromCurl(curl_mime_filedata(part, source.content.CStr())));
  return KivFmwHttpResultFromCurl(curl_mime_filename(part, source.file_name.CStr()));
}

// Drives the multi handle's only transfer to its end.
KivBasResult RunToEnd(const KivFmwCurlMulti& multi, uint32_t timeout_ms, KivFmwCurlSocketWait* cancellable_wait) {
  const uint32_t start = BasTickCount();
  for (;;) {
    KIV_TRY(multi.Perform());
    if (KivBasResult result = BAS_OK; multi.TakeFinished(result)) return result;

    uint32_t slice_ms = kInfinite;
    if (timeout_ms != kInfinite) {
      const uint32_t elapsed_ms = BasTickCount() - start;
      if (elapsed_ms >= timeout_ms) return BAS_W_TIMEOUT;
      slice_ms = timeout_ms - elapsed_ms;
    }
    KIV_TRY(multi.LimitSlice(slice_ms));
    KIV_TRY(cancellable_wait ? cancellable_wait->Wait(multi, slice_ms) : KivFmwSelectCurlSockets(multi, slice_ms));
  }
}

}  // namespace

KivBasResult KivFmwHttpTransfer::SetCallback(CURLoption function_option, auto* function, CURLoption data_option) {
  KIV_TRY(easy_.SetOption(function_option, function));
  return easy_.SetOption(data_option, this);
}

KivBasResult KivFmwHttpTransfer::InstallCallbacks(const Routing& routing) {
  routing_ = routing;
  KIV_TRY(session_->connections().Track(easy_));
  KIV_TRY(SetCallback(CURLOPT_PREREQFUNCTION, &OnRequest, CURLOPT_PREREQDATA));
  KIV_TRY(SetCallback(CURLOPT_HEADERFUNCTION, &OnHeader, CURLOPT_HEADERDATA));
  KIV_TRY(SetCallback(CURLOPT_WRITEFUNCTION, &OnWrite, CURLOPT_WRITEDATA));
  KIV_TRY(SetCallback(CURLOPT_READFUNCTION, &OnRead, CURLOPT_READDATA));
  if (routing_.logger.Admits(KivLogLevel::kDebug)) {
    KIV_TRY(SetCallback(CURLOPT_DEBUGFUNCTION, &OnDebug, CURLOPT_DEBUGDATA));
    KIV_TRY(easy_.SetOption(CURLOPT_VERBOSE, 1L));
  }
  if (routing_.progress_sink) {
    KIV_TRY(SetCallback(CURLOPT_XFERINFOFUNCTION, &OnProgress, CURLOPT_XFERINFODATA));
    KIV_TRY(easy_.SetOption(CURLOPT_NOPROGRESS, 0L));
  }
  return BAS_OK;
}

// A resumed TLS session has no certificates to show, and a connection taken up from elsewhere no handshake: libcurl
// forces a new connection for the first request only, so a redirect could take one that the session keeps.
KivBasResult KivFmwHttpTransfer::Isolate() {
  KIV_TRY(isolation_.Create());
  KIV_TRY(isolation_.SetOption(CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT));
  KIV_TRY(easy_.SetOption(CURLOPT_SHARE, isolation_.Get()));
  KIV_TRY(easy_.SetOption(CURLOPT_FRESH_CONNECT, 1L));
  KIV_TRY(easy_.SetOption(CURLOPT_FORBID_REUSE, 1L));
  KIV_TRY(easy_.SetOption(CURLOPT_SSL_SESSIONID_CACHE, 0L));
  return easy_.SetOption(CURLOPT_CERTINFO, 1L);
}

KivBasResult KivFmwHttpTransfer::SetHeaderList(KivFmwCurlList list) {
  header_list_ = std::move(list);
  return easy_.SetOption(CURLOPT_HTTPHEADER, header_list_.Get());
}

KivBasResult KivFmwHttpTransfer::SetMultipartBody(const KivBasVector<KivFmwHttpForm::Part>& parts) {
  multipart_body_.Reset(curl_mime_init(easy_.Get()));
  if (!multipart_body_) return BAS_E_OUTOFMEMORY;
  for (const auto& part : parts) KIV_TRY(AddPart(multipart_body_.Get(), part));
  return easy_.SetOption(CURLOPT_MIMEPOST, multipart_body_.Get());
}

KivBasResult KivFmwHttpTransfer::SetUrlEncodedBody(KivBasByteVector body) {
  url_encoded_body_ = std::move(body);
  KIV_TRY(easy_.SetOption(CURLOPT_POSTFIELDS, url_encoded_body_.Data()));
  return easy_.SetOption(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t{url_encoded_body_.Size()});
}

KivBasResult KivFmwHttpTransfer::Perform(uint32_t timeout_ms, KivBasWaitHandle* cancel_event) {
  KivFmwCurlSocketWait cancellable_wait;
  if (cancel_event) KIV_TRY(cancellable_wait.Start(*cancel_event));
  // Given back only once the multi handle has ended, and with it the transfer's hold on its connection.
  KivFmwHttpConnectionShare::Loan loan;
  if (!isolation_.Get()) KIV_TRY(loan.Begin(session_->connections(), easy_));
  KivFmwCurlMulti multi;
  KIV_TRY(multi.Create());
  KIV_TRY(multi.Add(easy_.Get()));
  const KivBasScopeGuard remove([&] { multi.Remove(easy_.Get()); });
  KIV_TRY(Outcome(RunToEnd(multi, timeout_ms, cancel_event ? &cancellable_wait : nullptr)));
  FinishBody();
  return BAS_OK;
}

// libcurl keeps a header line only up to a size of its own, and gives up a longer one as a lack of memory: that
// reply is too large, as it would be with more lines than its header block has room for. A callback that stops the
// transfer gives libcurl's write error, whatever its reason.
KivBasResult KivFmwHttpTransfer::Outcome(KivBasResult result) const {
  if (result == KivFmwHttpResultFromCurl(CURLE_WRITE_ERROR) && Failed(refusal_)) return refusal_;
  const bool is_line_too_long = result == KivFmwHttpResultFromCurl(CURLE_OUT_OF_MEMORY) && !headers_.HasBodyBegun();
  return is_line_too_long ? HTTP_E_TOO_LARGE : result;
}

KivBasResult KivFmwHttpTransfer::Submit(KivFmwHttpEngine::Completion completion, uint32_t timeout_ms) {
  return session_->engine().Submit(easy_.Get(), std::move(completion), timeout_ms);
}

// In this callback and the next, any answer but the length stops the transfer with libcurl's write error, and the
// transfer keeps the reason.
size_t KivFmwHttpTransfer::OnHeader(char* data, size_t size, size_t count, void* transfer) {
  auto& self = *static_cast<KivFmwHttpTransfer*>(transfer);
  const size_t length = size * count;
  self.header_bytes_ += length;
  self.refusal_ = self.header_bytes_ > self.routing_.max_header_bytes ? HTTP_E_TOO_LARGE
                                                                      : self.headers_.OnHeaderLine({data, length});
  return Succeeded(self.refusal_) ? length : 0;
}

size_t KivFmwHttpTransfer::OnWrite(char* data, size_t size, size_t count, void* transfer) {
  auto& self = *static_cast<KivFmwHttpTransfer*>(transfer);
  const size_t length = size * count;
  self.body_bytes_ += length;
  if (self.body_bytes_ > self.routing_.max_body_bytes) {
    self.refusal_ = HTTP_E_TOO_LARGE;
    return 0;
  }
  self.headers_.OnBodyData();
  if (length == 0) return 0;
  self.refusal_ = self.GetBody().Write(data, length);
  return Succeeded(self.refusal_) ? length : 0;
}

size_t KivFmwHttpTransfer::OnRead(char* buffer, size_t size, size_t count, void* transfer) {
  KivBasStream* const stream = static_cast<KivFmwHttpTransfer*>(transfer)->routing_.upload_stream;
  if (!stream) return 0;
  uint32_t done = 0;
  const KivBasResult result = stream->Read(buffer, size * count, &done);
  if (Succeeded(result)) return done;
  return result == BAS_E_END_OF_DATA ? 0 : CURL_READFUNC_ABORT;
}

int KivFmwHttpTransfer::OnDebug(CURL* /*easy*/, curl_infotype type, char* text, size_t size, void* transfer) {
  if (type != CURLINFO_TEXT && type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT) return 0;
  KivBasStringA masked;
  KivBasString wide;
  if (Failed(KivFmwHttpMaskSecrets({text, size}, masked)) || Failed(wide.AssignAnsi(masked))) return 0;
  const KivLogLevel level = type == CURLINFO_TEXT ? KivLogLevel::kDetail : KivLogLevel::kDebug;
  KIV_TRACE(static_cast<KivFmwHttpTransfer*>(transfer)->routing_.logger, level,
            KivLogValue::Size(reinterpret_cast<size_t>(transfer)), wide);
  return 0;
}

// Each request of a send, redirects and libcurl's own repetitions too, passes here once it has a connection and before
// it goes out. One on a connection that another request left open must find nothing waiting there.
int KivFmwHttpTransfer::OnRequest(void* transfer, char* peer_ip, char* local_ip, int peer_port, int local_port) {
  auto& self = *static_cast<KivFmwHttpTransfer*>(transfer);
  long made = 0;
  (void)self.easy_.GetInfo(CURLINFO_NUM_CONNECTS, made);
  const bool is_kept = made == std::exchange(self.connections_made_, made);
  if (is_kept) self.session_->connections().RefuseIfWaiting(local_ip, local_port, peer_ip, peer_port);
  return CURL_PREREQFUNC_OK;
}

int KivFmwHttpTransfer::OnProgress(void* transfer, curl_off_t download_total, curl_off_t downloaded,
                                   curl_off_t upload_total, curl_off_t uploaded) {
  const Routing& routing = static_cast<KivFmwHttpTransfer*>(transfer)->routing_;
  routing.progress_sink->OnProgress(ClampToUInt32(uploaded), ClampToUInt32(upload_total), ClampToUInt32(downloaded),
                                    ClampToUInt32(download_total), routing.progress_context);
  return 0;
}
