#include "log/library_search_warning.h"

#include "log/trace_failure.h"

void LogWarnIfLibrarySearchOpen(const KivNamedLogger& logger, KivBasResult restriction) {
  KIV_TRACE_IF_FAILED(logger, kWarn, restriction, L"library search not restricted to the system folder");
}
