#pragma once

#include "base/object/owner_ptr.h"
#include "base/object/ref_ptr.h"
#include "base/streams/stream.h"
#include "net/http/callbacks.h"
#include "net/http/header_block.h"
#include "net/http/headers.h"
#include "net/http/options.h"
#include "net/http/results.h"

class KivFmwHttpRequest;
class KivFmwHttpTransfer;

// The outcome of one send: after redirects, the last reply. It may outlive its request, and one thread at a time reads
// it. A value that the reply does not have gives FMW_E_NO_ENDPOINT.
class KivFmwHttpResponse final : public KivBasRefObject {
 public:
  explicit KivFmwHttpResponse(KivFmwHttpRequest& request);
  ~KivFmwHttpResponse() override;

  // The version that was asked for.
  KivFmwHttpVersion GetHttpVersion() const { return version_; }
  KivBasResult GetStatus(uint16_t& status) const;
  KivBasResult GetEffectiveUrl(KivBasStringA& url) const;
  KivBasResult GetEffectiveUrl(KivBasString& url) const;
  KivBasResult GetContentLength(uint64_t& length) const;
  KivBasResult GetContentType(KivBasStringA& type) const;
  KivBasResult GetContentType(KivBasString& type) const;
  KivBasResult GetLastModified(uint64_t& file_time) const;

  // The last line of each name counts. Values come without the white space around them.
  KivBasResult GetHeader(KivBasStringViewA name, KivBasStringA& value) const;
  KivBasResult GetHeader(KivBasStringView name, KivBasString& value) const;
  KivBasResult GetHeaderById(KivFmwHttpHeaderId id, KivBasStringA& value) const;
  KivBasResult GetHeaderById(KivFmwHttpHeaderId id, KivBasString& value) const;
  // In the order of the names. The response must outlive the enumerator.
  KivBasListEnumerator CreateHeaderEnumerator() const { return KivBasListEnumerator(headers_.lines()); }

  // The request's response stream, or else a buffer that stands at its start.
  KivBasStream& GetBody();
  bool IsBodyBuffered() const;

 private:
  friend class KivFmwHttpRequest;

  KivBasResult Prepare();
  KivBasResult VerifyCertificates() const;
  KivBasResult FindHeader(KivBasStringViewA name, KivBasStringViewA& value) const;
  // Ends an asynchronous send, whose reference it gives away.
  void OnComplete(KivBasResult result, KivFmwHttpCompletionSink& sink, uint32_t context);

  KivFmwHttpRequest& request_;  // Only until the send has ended.
  KivFmwHttpVersion version_;
  KivFmwHttpCertificateVerifier* verifier_;
  KivFmwHttpHeaderBlock headers_;
  KivBasOwnerPtr<KivFmwHttpTransfer> transfer_;
};
