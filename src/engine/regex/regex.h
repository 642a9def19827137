#pragma once

#include "base/text/string.h"
#include "engine/regex/program.h"

// A piece of the searched text, by its indexes.
struct KivSetupRegexSpan {
  bool matched = false;
  size_t first = 0;
  size_t last = 0;
};

struct KivSetupRegexMatch {
  KivSetupRegexSpan before;
  KivSetupRegexSpan whole;
  KivSetupRegexSpan after;
  // Group 1 comes first.
  KivBasVector<KivSetupRegexSpan> groups;
};

// A regular expression in Perl's manner, matched by backtracking. ASCII letters match in either case, except in a
// back-reference; "." takes a line feed too, and "^" and "$" also hold next to one. Once compiled, it serves any number
// of threads. A pattern or a match that would nest too deeply for the stack gives BAS_E_OUTOFMEMORY.
class KivSetupRegex {
 public:
  // BAS_E_INVALID_DATA for a syntax error. A failure keeps the previous pattern.
  KivBasResult Compile(KivBasStringView pattern);

  // Tells whether all of the text from `start` on matches. No match is no failure: nothing in `match` is then matched.
  KivBasResult Search(KivBasStringView text, size_t start, KivSetupRegexMatch& match) const;

  KivBasStringView pattern() const { return pattern_; }

 private:
  KivBasString pattern_;
  KivSetupRegexProgram program_;
};
