#pragma once

#include "base/containers/vector.h"
#include "base/object/owner_ptr.h"
#include "base/sync/critical_section.h"
#include "base/sync/event.h"
#include "base/text/string_view.h"

// A request to compress one file. While it is pending the system may write to it, so it must stay where it is.
struct KivLogCompression {
  KivBasEvent finished;
  IO_STATUS_BLOCK io_status{};
};

KivBasResult LogStartCompression(KivBasStringView path, KivLogCompression& request, bool& pending);

// Has the file system compress rolled log files in the background. Any thread may call it.
class LogCompressionQueue {
 public:
  ~LogCompressionQueue() { (void)WaitAll(); }

  // A file whose request does not start just stays as it is.
  KivBasResult CompressRotatedFiles(KivBasStringView folder, KivBasStringView pattern);

  // Both drop the requests that have finished.
  KivBasResult PollLocked() { return Poll(0); }
  KivBasResult WaitAll() { return Poll(kInfinite); }

 private:
  KivBasResult Start(KivBasStringView path);
  KivBasResult Poll(uint32_t timeout_ms);

  KivBasCriticalSection lock_;
  KivBasVector<KivBasOwnerPtr<KivLogCompression>> pending_;
};
