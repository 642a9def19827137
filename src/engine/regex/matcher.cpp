#include "engine/regex/matcher.h"

#include "base/object/scope_guard.h"
#include "base/text/text_case.h"
#include "engine/regex/classes.h"

namespace {

using Node = KivSetupRegexNode;
using Groups = KivBasVector<KivSetupRegexSpan>;
using enum KivSetupRegexOp;

constexpr KivBasResult kNoMatch = BAS_E_NOT_FOUND;

// Takes less than half of a thread's megabyte of stack.
constexpr uint32_t kMaxDepth = 1500;

// A group or a repeat that has been entered and not yet left. These lie on the call stack and never change, so
// backtracking has nothing to put back.
struct Open {
  const Open* outer;
  // Where the group began, or the repeat's latest optional iteration.
  size_t start;
  uint32_t iterations;
};

// Every operation matches all that is left of the program, and a failed one leaves the groups as they were.
class Matcher {
 public:
  Matcher(const KivSetupRegexProgram& program, KivBasStringView text, Groups& groups)
      : pool_(program.pool), text_(text), groups_(groups) {}

  KivBasResult Match(const Node* node, size_t at, const Open* open) {
    if (depth_ == kMaxDepth) return BAS_E_OUTOFMEMORY;
    ++depth_;
    const KivBasScopeGuard leave([this] { --depth_; });

    for (; node != piece_end_; ++node) {
      if (node->op == kJump) {
        node += node->a;
      } else if (node->op == kAlternative) {
        if (const KivBasResult result = Match(node + 1, at, open); result != kNoMatch) return result;
        node += node->a;
      } else if (node->op >= kGreedy) {
        return MatchStructure(node, at, open);
      } else if (node->op == kEnd) {
        return at == text_.Length() ? BAS_OK : kNoMatch;
      } else if (!Step(*node, at)) {
        return kNoMatch;
      }
    }
    piece_reached_ = at;
    return BAS_OK;
  }

 private:
  KivBasResult MatchStructure(const Node* node, size_t at, const Open* open) {
    switch (node->op) {
      case kCounter:
        return MatchInside(node + 1, at, {open, kKivBasNotFound, 0});
      case kGroupStart:
        return MatchInside(node + 1, at, {open, at, 0});
      case kGroupEnd:
        return MatchGroupEnd(node, at, *open);
      case kGreedy:
      case kLazy:
        return MatchRepeat(node, at, *open);
      case kGreedySingle:
        return MatchGreedySingle(node, at, open->outer);
      case kLazySingle:
        return MatchLazySingle(node, at, open->outer);
      case kPossessive:
        return UndoingGroups([&] { return MatchPossessive(node, at, open->outer); });
      case kLookAhead:
        return node->b ? MatchUnless(node, at, open) : UndoingGroups([&] { return MatchIf(node, at, open); });
      default:
        return BAS_E_NOT_AVAILABLE;
    }
  }

  KivBasResult MatchInside(const Node* node, size_t at, const Open& open) { return Match(node, at, &open); }

  KivBasResult MatchGroupEnd(const Node* node, size_t at, const Open& group) {
    const KivSetupRegexSpan previous = std::exchange(groups_[node->a], {true, group.start, at});
    const KivBasResult result = Match(node + 1, at, group.outer);
    if (Failed(result)) groups_[node->a] = previous;
    return result;
  }

  KivBasResult MatchRepeat(const Node* node, size_t at, const Open& repeat) {
    const bool may_leave = repeat.iterations >= node->b;
    const auto leave = [&] { return may_leave ? Match(node + 1, at, repeat.outer) : kNoMatch; };
    // After an optional iteration that took nothing, further ones would never end.
    const auto iterate = [&] {
      if (repeat.iterations >= node->c || at == repeat.start) return kNoMatch;
      return MatchInside(node - node->a, at, {repeat.outer, may_leave ? at : kKivBasNotFound, repeat.iterations + 1});
    };
    const bool greedy = node->op == kGreedy;
    if (const KivBasResult result = greedy ? iterate() : leave(); result != kNoMatch) return result;
    return greedy ? leave() : iterate();
  }

  KivBasResult MatchGreedySingle(const Node* node, size_t start, const Open* open) {
    size_t count = 0;
    for (size_t at = start; count < node->c && Step(node[-1], at);) ++count;
    for (++count; count-- > node->b;) {
      if (const KivBasResult result = Match(node + 1, start + count, open); result != kNoMatch) return result;
    }
    return kNoMatch;
  }

  KivBasResult MatchLazySingle(const Node* node, size_t at, const Open* open) {
    for (uint32_t count = 0;; ++count) {
      const KivBasResult result = count >= node->b ? Match(node + 1, at, open) : kNoMatch;
      if (result != kNoMatch || count == node->c || !Step(node[-1], at)) return result;
    }
  }

  KivBasResult MatchPossessive(const Node* node, size_t at, const Open* open) {
    uint32_t count = 0;
    for (; count < node->c; ++count) {
      const size_t before = at;
      const KivBasResult result = MatchPiece(node - node->a, node, at);
      if (result == kNoMatch) break;
      KIV_TRY(result);
      if (at == before && count >= node->b) break;
    }
    return count >= node->b ? Match(node + 1, at, open) : kNoMatch;
  }

  KivBasResult MatchCondition(const Node* node, size_t at) { return MatchPiece(node + 1, node + 1 + node->a, at); }

  KivBasResult MatchIf(const Node* node, size_t at, const Open* open) {
    KIV_TRY(MatchCondition(node, at));
    return Match(node + 1 + node->a, at, open);
  }

  KivBasResult MatchUnless(const Node* node, size_t at, const Open* open) {
    return UndoingGroups([&] {
      const KivBasResult result = MatchCondition(node, at);
      if (result == kNoMatch) return Match(node + 1 + node->a, at, open);
      return Failed(result) ? result : kNoMatch;
    });
  }

  // Finds the first way through some nodes, which is never taken back, and moves `at` behind it.
  KivBasResult MatchPiece(const Node* first, const Node* end, size_t& at) {
    const Node* const outer_end = std::exchange(piece_end_, end);
    const KivBasResult result = Match(first, at, nullptr);
    piece_end_ = outer_end;
    if (Succeeded(result)) at = piece_reached_;
    return result;
  }

  // For operations that go on after a piece has set groups.
  KivBasResult UndoingGroups(auto match) {
    Groups previous;
    KIV_TRY(previous.Assign(groups_));
    const KivBasResult result = match();
    if (Failed(result)) groups_.Swap(previous);
    return result;
  }

  // A node that leaves no choice. It moves `at` only when it holds.
  bool Step(const Node& node, size_t& at) const {
    switch (node.op) {
      case kLiteral:
        return Advance(HasLiteral(Pooled(node), at), node.b - node.a, at);
      case kAny:
        return Advance(at < text_.Length(), 1, at);
      case kClass:
      case kNegatedClass:
        return Advance(at < text_.Length() && SetupRegexClassHolds(Pooled(node), text_[at]) == (node.op == kClass), 1,
                       at);
      case kBackReference:
        return node.a < groups_.Size() && StepOverGroup(groups_[node.a], at);
      case kLineStart:
        return at == 0 || text_[at - 1] == L'\n';
      case kLineEnd:
        return at == text_.Length() || text_[at] == L'\n';
      case kWordEdge:
        return IsWordEdge(node.a, at);
      case kTextStart:
        return at == 0;
      default:
        return at == text_.Length();
    }
  }

  static bool Advance(bool holds, size_t count, size_t& at) {
    if (holds) at += count;
    return holds;
  }

  bool HasLiteral(KivBasStringView literal, size_t at) const {
    if (literal.Length() > text_.Length() - at) return false;
    for (const wchar_t ch : literal) {
      if (KivBasToUpperAscii(ch) != KivBasToUpperAscii(text_[at++])) return false;
    }
    return true;
  }

  // A group that has not matched is the empty text.
  bool StepOverGroup(const KivSetupRegexSpan& group, size_t& at) const {
    const KivBasStringView captured = text_.Mid(group.first, group.last - group.first);
    return Advance(text_.Mid(at).StartsWith(captured), captured.Length(), at);
  }

  bool IsWordEdge(uint32_t edge, size_t at) const {
    const KivBasStringView word = SetupRegexClassOfEscape(L'w');
    const bool before = at > 0 && SetupRegexClassHolds(word, text_[at - 1]);
    const bool after = at < text_.Length() && SetupRegexClassHolds(word, text_[at]);
    if (before == after) return edge == kRegexNoWordBoundary;
    return edge == kRegexWordBoundary || edge == (after ? kRegexWordStart : kRegexWordEnd);
  }

  KivBasStringView Pooled(const Node& node) const { return {pool_.Data() + node.a, node.b - node.a}; }

  const KivBasWcharVector& pool_;
  const KivBasStringView text_;
  Groups& groups_;
  const Node* piece_end_ = nullptr;
  size_t piece_reached_ = 0;
  uint32_t depth_ = 0;
};

}  // namespace

KivBasResult SetupRegexRun(const KivSetupRegexProgram& program, KivBasStringView text, size_t start, Groups& groups) {
  KIV_TRY(groups.Resize(program.group_count));
  return Matcher(program, text, groups).Match(program.nodes.Data(), start, nullptr);
}
