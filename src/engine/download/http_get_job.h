#pragma once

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
  // traced with the status: as a failure for any status but 200.
  KivBasResult Run(const KivFmwHttpLimits& limits, KivBasStringView url, KivBasStringView path,
                   const KivBasStringPairList& headers, KivBasStringPairList& response_headers,
                   uint32_t progress_context = 0);

 private:
  void TraceAnswer(KivLogLevel level, const KivFmwHttpResponse& response, uint16_t status) const;

  const KivNamedLogger logger_;
  KivSetupDownloadProgressMonitor* const monitor_;
  KivBasRefPtr<KivFmwHttpSession> session_;
};
