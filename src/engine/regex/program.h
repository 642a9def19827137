#pragma once

#include "base/containers/vector.h"

// What a node does, and what its operands mean. Distances are counted in nodes, so a piece of program can be moved.
enum class KivSetupRegexOp : uint32_t {
  kEnd = 0,
  kLiteral = 1,  // The pool from a to b.
  kAny = 3,
  kLineStart = 4,
  kLineEnd = 5,
  kWordEdge = 6,  // a is a KivSetupRegexWordEdge.
  kTextStart = 7,
  kTextEnd = 8,
  kClass = 9,  // The pool from a to b, as pairs of a lowest and a highest character.
  kNegatedClass = 10,
  kBackReference = 11,  // To group a, counted from 0.

  // A repeat is a counter, a jump over the body, the body of a nodes and one of these. It runs from b to c times.
  kGreedy = 12,
  kLazy = 13,
  kPossessive = 14,
  kGreedySingle = 15,  // These two have a body that takes exactly one character.
  kLazySingle = 16,

  kAlternative = 17,  // Skips a nodes when what follows fails.
  kJump = 18,         // Skips a nodes.
  kCounter = 19,
  kGroupStart = 20,
  kGroupEnd = 21,   // Of group a.
  kLookAhead = 22,  // The next a nodes must match here, or must not when b is 1.
};

enum KivSetupRegexWordEdge : uint32_t { kRegexWordStart, kRegexWordEnd, kRegexWordBoundary, kRegexNoWordBoundary };

inline constexpr uint32_t kRegexUnbounded = UINT32_MAX;

struct KivSetupRegexNode {
  KivSetupRegexOp op = KivSetupRegexOp::kEnd;
  uint32_t a = 0;
  uint32_t b = 0;
  uint32_t c = 0;
};

// A compiled pattern.
struct KivSetupRegexProgram {
  KivBasVector<KivSetupRegexNode> nodes;
  KivBasWcharVector pool;
  uint32_t group_count = 0;
};
