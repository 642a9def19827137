#pragma once

#include "base/containers/tree.h"
#include "base/object/owner_ptr.h"
#include "log/core/output/appender.h"

// Owns a repository's appenders by their exact names, under the repository's lock.
class KivLogAppenderRegistry {
 public:
  // Finishes every appender, so their layouts must still be there.
  ~KivLogAppenderRegistry();

  // LOG_E_UNKNOWN_APPENDER when there is none.
  KivBasResult Find(KivBasStringView name, KivLogAppender*& appender) const;

  // The other arguments count only for a new appender: its AppenderType, and the folder of a relative file name.
  KivBasResult FindOrCreate(KivBasStringView name, KivBasStringView type, KivBasStringView log_folder,
                            KivLogRecordHandler& handler, KivLogAppender*& appender);

 private:
  KivBasMap<KivBasString, KivBasOwnerPtr<KivLogAppender>> appenders_;
};
