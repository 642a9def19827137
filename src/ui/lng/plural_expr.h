#pragma once

#include "base/text/string.h"
#include "ui/lng/plural_node.h"

// Which of a language's plural forms goes with a number.
struct KivUiPluralRule {
  KivBasOwnerPtr<KivUiPluralNode> expression;
  uint32_t form_count = 0;
};

// The expressions are C's over the number n, with ?: || && == != < <= > >= + - % and brackets. Unlike in C, a chain of
// operators of one level groups to the right.
struct KivUiPluralExpr {
  // A failure leaves the rule as it was, and says in `message` where and why.
  static KivBasResult Compile(KivUiPluralRule& rule, KivBasStringView text, KivBasString* message = nullptr);
  static KivBasResult SelectForm(const KivUiPluralRule& rule, uint32_t n, uint32_t& index);
};
