#pragma once

#include "base/text/string_view.h"
#include "log/trace.h"

// Leaves files and folders for Windows to delete at its next start. It keeps nothing but the logger of whoever made it.
// What is not there now gives BAS_E_FILE_NOT_FOUND.
class KivSetupFileMover {
 public:
  explicit KivSetupFileMover(KivNamedLogger logger) : logger_(logger) {}

  // Children first. A link goes without what it points to, and a child that fails is only traced.
  KivBasResult ScheduleTreeDelete(KivBasStringView folder) const;
  KivBasResult ScheduleFileDelete(KivBasStringView path) const;

 private:
  KivBasResult ScheduleChildren(KivBasStringView folder) const;
  KivBasResult Schedule(KivBasStringView path) const;

  KivNamedLogger logger_;
};
