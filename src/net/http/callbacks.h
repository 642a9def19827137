#pragma once

#include "base/containers/byte_view.h"
#include "base/object/enumerator.h"
#include "base/object/ref_ptr.h"

class KivFmwHttpResponse;

// What the sender of a request may implement. Each must outlive the sends that use it, and is called on the thread that
// runs the transfer: the caller's for Send, the engine's for SendAsync.

class KivFmwHttpCompletionSink {
 public:
  // The response is null after a failure.
  virtual void OnComplete(KivBasResult result, KivBasRefPtr<KivFmwHttpResponse> response, uint32_t context) = 0;

 protected:
  ~KivFmwHttpCompletionSink() = default;
};

class KivFmwHttpProgressSink {
 public:
  // An unknown total is 0, and a count beyond 32 bits the largest there is.
  virtual void OnProgress(uint32_t uploaded, uint32_t upload_total, uint32_t downloaded, uint32_t download_total,
                          uint32_t context) = 0;

 protected:
  ~KivFmwHttpProgressSink() = default;
};

// The server's certificates in DER form, its own first. It is empty without TLS.
using KivFmwHttpCertificateChain = KivBasEnumeratorVector<KivBasByteVector>;

// A check on top of libcurl's own. It runs after the transfer, and its failure is the send's.
class KivFmwHttpCertificateVerifier {
 public:
  virtual KivBasResult Verify(KivFmwHttpCertificateChain& chain) = 0;

 protected:
  ~KivFmwHttpCertificateVerifier() = default;
};
