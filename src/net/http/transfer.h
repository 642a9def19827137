#pragma once

#include "base/streams/memory_stream.h"
#include "log/trace.h"
#include "net/http/callbacks.h"
#include "net/http/curl.h"
#include "net/http/engine.h"
#include "net/http/form.h"
#include "net/http/header_block.h"
#include "net/http/session.h"

// One send: its easy handle, all that libcurl borrows for it, and the callbacks that feed the response, which owns it.
// It is performed or submitted once.
class KivFmwHttpTransfer {
 public:
  // All borrowed from the request's caller.
  struct Routing {
    uint32_t max_header_bytes = UINT32_MAX;
    int64_t max_body_bytes = INT64_MAX;
    KivBasStream* upload_stream = nullptr;
    KivBasStream* response_stream = nullptr;
    KivFmwHttpProgressSink* progress_sink = nullptr;
    uint32_t progress_context = 0;
    KivNamedLogger logger;
  };

  KivFmwHttpTransfer(KivFmwHttpSession& session, KivFmwHttpHeaderBlock& headers)
      : session_(KivBasShare(&session)), headers_(headers) {}

  KivBasResult Initialize() { return easy_.Create(); }
  const KivFmwCurlEasy& GetEasyHandle() const { return easy_; }

  KivBasResult InstallCallbacks(const Routing& routing);
  // For a send whose certificates are checked: every request of it, redirects too, goes over a connection of its own,
  // which no other send has used or will use, and whose handshake is whole.
  KivBasResult Isolate();
  KivBasResult SetHeaderList(KivFmwCurlList list);
  KivBasResult SetMultipartBody(const KivBasVector<KivFmwHttpForm::Part>& parts);
  KivBasResult SetUrlEncodedBody(KivBasByteVector body);

  // On the caller's thread, with a multi handle of its own, and with the session's connections unless another thread
  // has them or the transfer is isolated.
  KivBasResult Perform(uint32_t timeout_ms, KivBasWaitHandle* cancel_event);
  // On the engine's thread. The completion may run, and destroy the transfer, before this returns.
  KivBasResult Submit(KivFmwHttpEngine::Completion completion, uint32_t timeout_ms);
  void Cancel() { (void)session_->engine().Cancel(easy_.Get()); }
  // What libcurl's result says of the reply, where it says otherwise.
  KivBasResult Outcome(KivBasResult result) const;

  // Rewinds a buffered body.
  void FinishBody() { (void)body_.Seek(0); }
  KivBasStream& GetBody() { return routing_.response_stream ? *routing_.response_stream : body_; }
  bool IsBodyBuffered() const { return !routing_.response_stream; }

 private:
  static size_t OnHeader(char* data, size_t size, size_t count, void* transfer);
  static size_t OnWrite(char* data, size_t size, size_t count, void* transfer);
  static size_t OnRead(char* buffer, size_t size, size_t count, void* transfer);
  static int OnDebug(CURL* easy, curl_infotype type, char* text, size_t size, void* transfer);
  static int OnProgress(void* transfer, curl_off_t download_total, curl_off_t downloaded, curl_off_t upload_total,
                        curl_off_t uploaded);
  static int OnRequest(void* transfer, char* peer_ip, char* local_ip, int peer_port, int local_port);

  KivBasResult SetCallback(CURLoption function_option, auto* function, CURLoption data_option);

  KivBasRefPtr<KivFmwHttpSession> session_;
  KivFmwHttpHeaderBlock& headers_;
  Routing routing_;
  long connections_made_ = 0;  // By this send, before its latest request.
  KivFmwCurlShare isolation_;  // When it has connections of its own. It outlives the easy handle.
  uint64_t header_bytes_ = 0;
  int64_t body_bytes_ = 0;
  KivBasResult refusal_ = BAS_OK;  // Why a callback stopped the transfer.
  KivBasMemoryStream body_;
  KivFmwCurlList header_list_;
  KivFmwCurlMime multipart_body_;
  KivBasByteVector url_encoded_body_;
  KivFmwCurlEasy easy_;  // Last, so that it ends before what it borrows.
};
