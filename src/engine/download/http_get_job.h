#pragma once

#include <optional>

#include "base/object/ref_ptr.h"
#include "base/text/string.h"
#include "log/trace.h"
#include "net/http/limits.h"

class KivFmwHttpResponse;
class KivFmwHttpSession;
class KivSetupDownloadProgressMonitor;

// Downloads URLs into files, one at a time, on the caller's thread. The monitor may be null, and must outlive the job.
class KivSetupHttpGetJob {
 public:
  KivSetupHttpGetJob(KivNamedLogger logger, KivSetupDownloadProgressMonitor* monitor);
  ~KivSetupHttpGetJob();

  KivBasResult Init();

  // Creates the file's folder. Any status but 200 gives BAS_E_INVALID_DATA. The URL that answered, after redirects, is
  // traced with the status: as a failure for any status but 200. A file whose size the caller knows is complete only at
  // that size: a reply that ends before it gives HTTP_E_PARTIAL, whether or not it gave its length, and one that goes
  // on past it is cut off by the limits.
  KivBasResult Run(const KivFmwHttpLimits& limits, KivBasStringView url, KivBasStringView path,
                   const KivBasStringPairList& headers, KivBasStringPairList& response_headers,
                   std::optional<uint64_t> expected_size = std::nullopt, uint32_t progress_context = 0);

 private:
  void TraceAnswer(KivLogLevel level, const KivFmwHttpResponse& response, uint16_t status) const;

  const KivNamedLogger logger_;
  KivSetupDownloadProgressMonitor* const monitor_;
  KivBasRefPtr<KivFmwHttpSession> session_;
};
