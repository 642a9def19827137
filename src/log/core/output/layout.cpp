/*
 * Adds a configuration section under the layout's name, writes the shared type keys, and hands the
 * section back so that a derived layout can add its own.
 */
#include "log/core/output/layout.h"

#include "log/config/configuration.h"
#include "log/config/vocabulary.h"

KivBasResult KivLogLayout::SaveSection(KivBasStringView layout_type, KivLogConfiguration& configuration,
                                       KivLogConfigSection*& section) const {
  KIV_TRY(configuration.AddSection(name_, section));
  KIV_TRY(section->SetValue(kLogKeyType, kLogTypeLayout));
  return section->SetValue(kLogKeyLayoutType, layout_type);
}
