#pragma once

#include "base/containers/vector.h"
#include "log/core/output/layout.h"

// A layout made from a pattern of text and tokens, such as "%date %time %msg", with an optional header and footer.
class KivLogCustomLayout final : public KivLogLayout {
 public:
  static constexpr KivBasStringView kType = L"Custom";

  struct Token;

  KivBasResult Format(const KivLogRecord& record, KivBasString& out) const override;
  KivBasResult Configure(const KivLogConfigSection& section) override;
  KivBasResult SaveConfiguration(KivLogConfiguration& configuration) const override;
  KivBasStringView Header() const override { return header_; }
  KivBasStringView Footer() const override { return footer_; }

 private:
  // A text and the token after it. Only the last segment has no token.
  struct Segment {
    KivBasString literal;
    const Token* token = nullptr;
  };

  KivBasResult Compile(KivBasStringView pattern);
  KivBasResult Decompile(KivBasString& pattern) const;

  KivBasVector<Segment> segments_;
  KivBasString header_;
  KivBasString footer_;
};
