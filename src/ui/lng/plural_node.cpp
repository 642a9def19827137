#include "ui/lng/plural_node.h"

namespace {

using enum KivUiPluralNode::Kind;

int64_t Apply(KivUiPluralNode::Kind kind, int64_t left, int64_t right) {
  switch (kind) {
    case kRemainder:
      return left % right;
    case kPlus:
      return static_cast<uint64_t>(left) + right;
    case kMinus:
      return static_cast<uint64_t>(left) - right;
    case kLess:
      return left < right;
    case kLessOrEqual:
      return left <= right;
    case kGreater:
      return left > right;
    case kGreaterOrEqual:
      return left >= right;
    case kEqual:
      return left == right;
    case kNotEqual:
      return left != right;
    default:  // "&&" and "||", where the left side has not decided.
      return right != 0;
  }
}

}  // namespace

KivBasResult KivUiPluralNode::Evaluate(uint32_t n, int64_t& value) const {
  if (!first) {
    value = kind == kVariable ? n : constant;
    return BAS_OK;
  }
  int64_t left = 0;
  KIV_TRY(first->Evaluate(n, left));
  if (kind == kConditional) return (left != 0 ? second : third)->Evaluate(n, value);
  if ((kind == kAnd && left == 0) || (kind == kOr && left != 0)) {
    value = left != 0;
    return BAS_OK;
  }
  int64_t right = 0;
  KIV_TRY(second->Evaluate(n, right));
  if (kind == kRemainder && (left < 0 || right <= 0)) return BAS_E_INVALIDARG;
  value = Apply(kind, left, right);
  return BAS_OK;
}

bool KivUiPluralNode::IsConstant() const {
  if (!first) return kind == kConstant;
  return first->IsConstant() && (kind == kConditional || second->IsConstant());
}
