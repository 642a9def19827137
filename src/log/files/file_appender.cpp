/*
 * Supplies the opening, truncation and type keys for an appender with a single file, leaving
 * paths, writing and the other settings to the base class.
 */
#include "log/files/file_appender.h"

#include "log/config/section.h"
#include "log/config/vocabulary.h"

KivBasResult KivLogFileAppender::Open() {
  KivBasString path;
  KIV_TRY(PreparePath(path));
  return OpenFile(path, KivLogTextFile::Sharing::kReadWrite);
}

KivBasResult KivLogFileAppender::Truncate() {
  KIV_TRY(file().Truncate());
  return FlushIfImmediate();
}

KivBasResult KivLogFileAppender::Configure(const KivLogConfigSection& section) {
  KIV_TRY(RequireType(section, {kType, kSharedType}));
  return KivLogFileAppenderBase::Configure(section);
}

KivBasResult KivLogFileAppender::SaveConfiguration(KivLogConfigSection& section) const {
  // The section may have been read as kSharedType; it is saved as kType all the same.
  KIV_TRY(section.SetValue(kLogKeyAppenderType, kType));
  return KivLogFileAppenderBase::SaveConfiguration(section);
}
