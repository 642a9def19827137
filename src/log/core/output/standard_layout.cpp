/*
 * Delegates formatting to the shared standard-line function, so the layout keeps no state and
 * saves nothing beyond the common keys.
 */
#include "log/core/output/standard_layout.h"

#include "log/config/section.h"
#include "log/config/vocabulary.h"
#include "log/core/standard_line.h"
#include "log/results.h"

KivBasResult KivLogStandardLayout::Format(const KivLogRecord& record, KivBasString& out) const {
  return LogFormatStandardLine(record, out);
}

// A section without a layout type counts as this one; only a different type is refused.
KivBasResult KivLogStandardLayout::Configure(const KivLogConfigSection& section) {
  return section.ValueOr(kLogKeyLayoutType, kType) == kType ? BAS_OK : LOG_E_WRONG_LAYOUT_TYPE;
}

KivBasResult KivLogStandardLayout::SaveConfiguration(KivLogConfiguration& configuration) const {
  KivLogConfigSection* section = nullptr;
  return SaveSection(kType, configuration, section);
}
