#pragma once

#include "base/native/windows.h"
#include "base/result.h"

// The re-entrant lock that guards one object's fields; take it through KivBasCsGuard. The constructor initialises it,
// which can fail only before Windows Vista: an owner that can report a failure calls Initialize to learn of it.
class KivBasCriticalSection {
 public:
  KivBasCriticalSection() { (void)Initialize(); }
  KivBasCriticalSection(const KivBasCriticalSection&) = delete;
  KivBasCriticalSection& operator=(const KivBasCriticalSection&) = delete;
  ~KivBasCriticalSection() { (void)Delete(); }

  // Each does nothing when the section is in that state already.
  KivBasResult Initialize();
  KivBasResult Delete();

  KivBasResult Enter();
  KivBasResult Leave();

 private:
  RTL_CRITICAL_SECTION section_{};
  bool initialized_ = false;
};

// Holds at most one critical section until the end of its scope. It belongs to one thread.
class KivBasCsGuard {
 public:
  KivBasCsGuard() = default;
  explicit KivBasCsGuard(KivBasCriticalSection& section) { (void)Enter(section); }
  KivBasCsGuard(const KivBasCsGuard&) = delete;
  KivBasCsGuard& operator=(const KivBasCsGuard&) = delete;
  ~KivBasCsGuard() { Leave(); }

  // The new section is entered before the one held so far is left.
  KivBasResult Enter(KivBasCriticalSection& section);
  void Leave();

 private:
  KivBasCriticalSection* held_ = nullptr;
};
