#pragma once

#include "base/object/owner_ptr.h"

// One node of a plural expression. It owns its operands.
struct KivUiPluralNode {
  enum class Kind {
    kConstant,
    kVariable,
    kRemainder,
    kPlus,
    kMinus,
    kLess,
    kLessOrEqual,
    kGreater,
    kGreaterOrEqual,
    kEqual,
    kNotEqual,
    kAnd,
    kOr,
    kConditional,
  };

  // A remainder of a negative number, or by one that is not positive, gives BAS_E_INVALIDARG.
  KivBasResult Evaluate(uint32_t n, int64_t& value) const;
  bool IsConstant() const;

  Kind kind = Kind::kConstant;
  uint32_t constant = 0;
  KivBasOwnerPtr<KivUiPluralNode> first, second, third;
};
