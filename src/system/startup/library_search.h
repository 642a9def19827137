#pragma once

#include "base/result.h"

// From then on a library that is named without a folder, and whatever a library imports, is looked for in the system
// folder alone, never in the program's own folder: that is the package's download folder, or a temporary folder of the
// user's, and anyone may put a file there. BAS_E_NOT_AVAILABLE on a system that cannot be told so (Windows 7 without
// its update); there only the loads by full path are safe.
KivBasResult KivBasRestrictLibrarySearch();

// The first priority that our own static initialisers may take is kept for the restriction alone, so that it runs
// before all the others whatever the order in which the files are linked; any other that must run early takes the next.
inline constexpr int kKivBasLibrarySearchPriority = 101;
inline constexpr int kKivBasEarlyStaticPriority = kKivBasLibrarySearchPriority + 1;

// Every program's start-up file defines one at file scope, as [[gnu::init_priority(kKivBasLibrarySearchPriority)]], so
// that it runs before any other static initialiser can load a library (tests/shipped checks the order in the built
// files). There is no log yet then, so it keeps the result for the program to trace once its log is up.
class KivBasLibrarySearchRestriction {
 public:
  KivBasLibrarySearchRestriction() : result_(KivBasRestrictLibrarySearch()) {}
  KivBasLibrarySearchRestriction(const KivBasLibrarySearchRestriction&) = delete;
  KivBasLibrarySearchRestriction& operator=(const KivBasLibrarySearchRestriction&) = delete;

  KivBasResult result() const { return result_; }

 private:
  KivBasResult result_;
};
