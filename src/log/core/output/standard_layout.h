#pragma once

#include "log/core/output/layout.h"

// The layout of the standard line. It has no settings.
class KivLogStandardLayout final : public KivLogLayout {
 public:
  static constexpr KivBasStringView kType = L"Standard";

  KivBasResult Format(const KivLogRecord& record, KivBasString& out) const override;
  KivBasResult Configure(const KivLogConfigSection& section) override;
  KivBasResult SaveConfiguration(KivLogConfiguration& configuration) const override;
};
