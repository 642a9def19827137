#include "engine/regex/compiler.h"

#include "base/text/text_case.h"
#include "engine/regex/classes.h"

namespace {

using Node = KivSetupRegexNode;
using enum KivSetupRegexOp;

constexpr uint32_t kMaxNesting = 200;

struct Assertion {
  KivBasStringView letter;
  Node node;
};

constexpr Assertion kAssertions[] = {
    {L"<", {kWordEdge, kRegexWordStart}},
    {L">", {kWordEdge, kRegexWordEnd}},
    {L"b", {kWordEdge, kRegexWordBoundary}},
    {L"B", {kWordEdge, kRegexNoWordBoundary}},
    {L"A", {kTextStart}},
    {L"`", {kTextStart}},
    {L"z", {kTextEnd}},
    {L"'", {kTextEnd}},
};

// Recursive descent. Each Parse appends the nodes of what it reads; `start` is where the nodes of a piece begin.
class Compiler {
 public:
  Compiler(KivBasStringView pattern, KivSetupRegexProgram& program)
      : scanner_(pattern), nodes_(program.nodes), pool_(program.pool), group_count_(program.group_count) {}

  KivBasResult ParsePattern() {
    KIV_TRY(ParseAlternation());
    return scanner_.AtEnd() ? Emit({kEnd}) : BAS_E_INVALID_DATA;
  }

 private:
  KivBasResult ParseAlternation() {
    KivBasVector<size_t> exits;
    for (;;) {
      const size_t start = nodes_.Size();
      KIV_TRY(ParseSequence());
      if (!scanner_.Take(L"|")) break;
      KIV_TRY(Emit({kJump}));
      KIV_TRY(Prepend(start, {kAlternative, LengthFrom(start)}));
      KIV_TRY(exits.PushBack(nodes_.Size() - 1));
    }
    for (const size_t exit : exits) nodes_[exit].a = LengthFrom(exit + 1);
    return BAS_OK;
  }

  KivBasResult ParseSequence() {
    bool after_literal = false;
    while (!scanner_.AtEnd() && !scanner_.AtAnyOf(L"|)")) {
      const size_t start = nodes_.Size();
      KIV_TRY(ParseItem());
      const bool is_literal = LengthFrom(start) == 1 && nodes_.Back().op == kLiteral;
      if (is_literal && after_literal) {
        nodes_[start - 1].b = nodes_.Back().b;
        nodes_.PopBack();
      }
      after_literal = is_literal;
    }
    return BAS_OK;
  }

  KivBasResult ParseItem() {
    if (scanner_.Take(L"^")) return Emit({kLineStart});
    if (scanner_.Take(L"$")) return Emit({kLineEnd});
    const size_t start = nodes_.Size();
    KIV_TRY(ParseAtom());
    return ParseQuantifier(start);
  }

  KivBasResult ParseQuantifier(size_t start) {
    if (scanner_.Take(L"*")) return ParseManner(start, 0, kRegexUnbounded);
    if (scanner_.Take(L"+")) return ParseManner(start, 1, kRegexUnbounded);
    if (scanner_.Take(L"?")) return ParseManner(start, 0, 1);
    if (!AtBounds()) return BAS_OK;

    scanner_.Skip(1);
    uint32_t least = 0;
    KIV_TRY(scanner_.TakeNumber(least));
    uint32_t most = scanner_.Take(L",") ? kRegexUnbounded : least;
    KIV_TRY(scanner_.TakeNumber(most));
    KIV_TRY(scanner_.Expect(L"}"));
    return ParseManner(start, least, most);
  }

  // Any other brace stands for itself.
  bool AtBounds() const {
    const KivBasStringView inside = scanner_.rest().Mid(1);
    return scanner_.AtAnyOf(L"{") && !inside.StartsWith(L"}") && inside.TrimmedLeft(L"0123456789,").StartsWith(L"}");
  }

  KivBasResult ParseManner(size_t start, uint32_t least, uint32_t most) {
    const bool single = TakesOneCharacter(start);
    if (scanner_.Take(L"+")) return Repeat(start, kPossessive, least, most);
    if (scanner_.Take(L"?")) return Repeat(start, single ? kLazySingle : kLazy, least, most);
    return Repeat(start, single ? kGreedySingle : kGreedy, least, most);
  }

  bool TakesOneCharacter(size_t start) const {
    if (LengthFrom(start) != 1) return false;
    const Node& node = nodes_.Back();
    return node.op == kAny || node.op == kClass || node.op == kNegatedClass ||
           (node.op == kLiteral && node.b - node.a == 1);
  }

  KivBasResult ParseAtom() {
    if (scanner_.Take(L"(")) return ParseParentheses();
    if (scanner_.Take(L".")) return Emit({kAny});
    if (scanner_.Take(L"[")) return ParseClass();
    if (scanner_.Take(L"\\")) return ParseEscape();
    wchar_t ch = 0;
    KIV_TRY(scanner_.TakeChar(ch));
    return EmitPooled(kLiteral, {&ch, 1});
  }

  KivBasResult ParseParentheses() {
    if (!scanner_.Take(L"?")) return ParseCapture();
    if (scanner_.Take(L":")) return ParseEnclosed();
    const bool negative = scanner_.Take(L"!");
    if (!negative) KIV_TRY(scanner_.Expect(L"="));
    const size_t start = nodes_.Size();
    KIV_TRY(ParseEnclosed());
    return Prepend(start, {kLookAhead, LengthFrom(start), negative});
  }

  KivBasResult ParseCapture() {
    const uint32_t group = group_count_++;
    KIV_TRY(Emit({kGroupStart}));
    KIV_TRY(ParseEnclosed());
    return Emit({kGroupEnd, group});
  }

  KivBasResult ParseEnclosed() {
    if (++nesting_ > kMaxNesting) return BAS_E_OUTOFMEMORY;
    KIV_TRY(ParseAlternation());
    --nesting_;
    return scanner_.Expect(L")");
  }

  KivBasResult ParseClass() {
    const KivSetupRegexOp op = scanner_.Take(L"^") ? kNegatedClass : kClass;
    const uint32_t first = pool_.Size();
    KIV_TRY(SetupRegexParseClass(scanner_, pool_));
    return Emit({op, first, pool_.Size()});
  }

  KivBasResult ParseEscape() {
    if (scanner_.Take(L"g") || scanner_.AtAnyOf(L"123456789")) return ParseBackReference();
    if (scanner_.Take(L"Z")) return EmitEndAfterLineFeeds();
    for (const Assertion& assertion : kAssertions) {
      if (scanner_.Take(assertion.letter)) return Emit(assertion.node);
    }

    wchar_t ch = scanner_.AtEnd() ? 0 : scanner_.rest().Front();
    const wchar_t lower = KivBasToLowerAscii(ch);
    if (const KivBasStringView ranges = SetupRegexClassOfEscape(lower); !ranges.IsEmpty()) {
      scanner_.Skip(1);
      return EmitPooled(ch == lower ? kClass : kNegatedClass, ranges);
    }
    KIV_TRY(scanner_.TakeEscapedChar(ch));
    return EmitPooled(kLiteral, {&ch, 1});
  }

  KivBasResult ParseBackReference() {
    uint32_t number = 0;
    if (scanner_.Take(L"{")) {
      KIV_TRY(scanner_.TakeNumber(number));
      KIV_TRY(scanner_.Expect(L"}"));
    } else {
      scanner_.TakeDigits(10, 1, number);
    }
    return number != 0 ? Emit({kBackReference, number - 1}) : BAS_E_INVALID_DATA;
  }

  KivBasResult EmitEndAfterLineFeeds() {
    const size_t start = nodes_.Size();
    KIV_TRY(EmitPooled(kLiteral, L"\n"));
    KIV_TRY(Repeat(start, kPossessive, 0, kRegexUnbounded));
    return Emit({kTextEnd});
  }

  KivBasResult Repeat(size_t start, KivSetupRegexOp op, uint32_t least, uint32_t most) {
    const uint32_t length = LengthFrom(start);
    KIV_TRY(Prepend(start, {kJump, length}));
    KIV_TRY(Prepend(start, {kCounter}));
    return Emit({op, length, least, most});
  }

  KivBasResult EmitPooled(KivSetupRegexOp op, KivBasStringView text) {
    const uint32_t first = pool_.Size();
    KIV_TRY(pool_.Append(text));
    return Emit({op, first, pool_.Size()});
  }

  KivBasResult Emit(const Node& node) { return nodes_.PushBack(node); }
  KivBasResult Prepend(size_t start, const Node& node) { return nodes_.Insert(start, node); }
  uint32_t LengthFrom(size_t start) const { return nodes_.Size() - start; }

  KivSetupRegexScanner scanner_;
  KivBasVector<Node>& nodes_;
  KivBasWcharVector& pool_;
  uint32_t& group_count_;
  uint32_t nesting_ = 0;
};

}  // namespace

KivBasResult SetupRegexCompile(KivBasStringView pattern, KivSetupRegexProgram& program) {
  return Compiler(pattern, program).ParsePattern();
}
