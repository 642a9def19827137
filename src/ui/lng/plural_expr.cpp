#include "ui/lng/plural_expr.h"

#include "base/format/number_parser.h"
#include "ui/lng/results.h"

namespace {

using enum KivUiPluralNode::Kind;
using Node = KivBasOwnerPtr<KivUiPluralNode>;

// From the loosest binding to the tightest.
enum Level {
  kConditionalLevel,
  kOrLevel,
  kAndLevel,
  kEqualityLevel,
  kOrderLevel,
  kSumLevel,
  kRemainderLevel,
  kPrimary
};

// An operator stands before those that it begins with.
constexpr struct {
  KivBasStringView text;
  int level;
  KivUiPluralNode::Kind kind;
} kOperators[] = {
    {L"?", kConditionalLevel, kConditional},
    {L"||", kOrLevel, kOr},
    {L"&&", kAndLevel, kAnd},
    {L"==", kEqualityLevel, kEqual},
    {L"!=", kEqualityLevel, kNotEqual},
    {L"<=", kOrderLevel, kLessOrEqual},
    {L"<", kOrderLevel, kLess},
    {L">=", kOrderLevel, kGreaterOrEqual},
    {L">", kOrderLevel, kGreater},
    {L"+", kSumLevel, kPlus},
    {L"-", kSumLevel, kMinus},
    {L"%", kRemainderLevel, kRemainder},
};

constexpr KivBasStringView kDigits = L"0123456789";
constexpr uint32_t kDecimal = 10;
constexpr int kDeepestNesting = 100;

class Parser {
 public:
  explicit Parser(KivBasStringView text) : text_(text) {}

  KivBasResult ParseAll(Node& node) {
    KIV_TRY(Advance());
    KIV_TRY(Parse(kConditionalLevel, 0, node));
    return token_.IsEmpty() ? BAS_OK : Fail(L"Unexpected trailing tokens");
  }

  KivBasResult Explain(KivBasString& message) const { return message.Format(L"At position %u: %s", position_, error_); }

 private:
  KivBasResult Fail(KivBasStringView error) {
    error_ = error;
    return BAS_E_INVALIDARG;
  }

  static size_t TokenLength(KivBasStringView rest) {
    if (KivBasStringView(L"n():").Contains(rest.Front())) return 1;
    for (const auto& known : kOperators)
      if (rest.StartsWith(known.text)) return known.text.Length();
    return rest.Length() - rest.TrimmedLeft(kDigits).Length();
  }

  // The token is empty at the end of the text.
  KivBasResult Advance() {
    const KivBasStringView rest = text_.Mid(position_).TrimmedLeft(L" \t\r\n");
    position_ = text_.Length() - rest.Length();
    token_ = {};
    if (rest.IsEmpty()) return BAS_OK;
    token_ = rest.Left(TokenLength(rest));
    if (token_.IsEmpty()) return Fail(L"Unexpected character");
    if (token_.Front() == L'0' && token_.Length() > 1) {
      ++position_;
      return Fail(L"Number has '0' prefix; octal mode not supported");
    }
    position_ += token_.Length();
    return BAS_OK;
  }

  KivBasResult Expect(KivBasStringView token, KivBasStringView error) {
    return token_ == token ? Advance() : Fail(error);
  }

  KivBasResult Parse(int level, int depth, Node& node) {
    if (depth > kDeepestNesting) return Fail(L"Expression is nested too deeply");
    if (level == kPrimary) return ParsePrimary(depth, node);
    KIV_TRY(Parse(level + 1, depth, node));
    for (const auto& known : kOperators)
      if (known.level == level && token_ == known.text) return ParseOperation(known.kind, level, depth + 1, node);
    return BAS_OK;
  }

  // `node` comes in as the first operand.
  KivBasResult ParseOperation(KivUiPluralNode::Kind kind, int level, int depth, Node& node) {
    Node operation;
    KIV_TRY(operation.Create());
    operation->kind = kind;
    operation->first = std::move(node);
    node = std::move(operation);
    KIV_TRY(Advance());
    KIV_TRY(Parse(level, depth, node->second));
    if (kind != kConditional) return BAS_OK;
    KIV_TRY(Expect(L":", L"Expected token ':'"));
    return Parse(level, depth, node->third);
  }

  KivBasResult ParsePrimary(int depth, Node& node) {
    if (token_ == L"(") {
      KIV_TRY(Advance());
      KIV_TRY(Parse(kConditionalLevel, depth + 1, node));
      return Expect(L")", L"Expected token ')'");
    }
    KIV_TRY(node.Create());
    if (token_ == L"n") {
      node->kind = kVariable;
      return Advance();
    }
    if (token_.IsEmpty() || !kDigits.Contains(token_.Front())) return Fail(L"Unexpected token");
    const wchar_t* stop = nullptr;
    if (Failed(KivBasParseUInt32(token_, node->constant, kDecimal, &stop)))
      return Fail(L"Value of constant is too large");
    return Advance();
  }

  KivBasStringView text_;
  size_t position_ = 0;  // Just after the current token.
  KivBasStringView token_;
  KivBasStringView error_ = L"Unknown error";
};

}  // namespace

KivBasResult KivUiPluralExpr::Compile(KivUiPluralRule& rule, KivBasStringView text, KivBasString* message) {
  Parser parser(text);
  Node expression;
  const KivBasResult result = parser.ParseAll(expression);
  if (Succeeded(result)) rule.expression = std::move(expression);
  if (Failed(result) && message) (void)parser.Explain(*message);
  return result;
}

KivBasResult KivUiPluralExpr::SelectForm(const KivUiPluralRule& rule, uint32_t n, uint32_t& index) {
  if (!rule.expression) return BAS_E_NOT_INITIALIZED;
  int64_t value = 0;
  KIV_TRY(rule.expression->Evaluate(n, value));
  if (value < 0 || value >= rule.form_count) return LNG_E_NO_SUCH_FORM;
  index = static_cast<uint32_t>(value);
  return BAS_OK;
}
