#pragma once

#include <optional>

#include "base/text/string.h"

// Lets a 32-bit process on 64-bit Windows look into the native system folder. The state belongs to the thread, so the
// object lives on its stack; it restores what it found when it ends.
class KivBasWow64FsRedirection {
 public:
  KivBasWow64FsRedirection();
  KivBasWow64FsRedirection(const KivBasWow64FsRedirection&) = delete;
  KivBasWow64FsRedirection& operator=(const KivBasWow64FsRedirection&) = delete;
  ~KivBasWow64FsRedirection() { Revert(); }

  // False where the system redirects nothing; Disable and Enable then give BAS_E_NOT_SUPPORTED.
  bool IsActive() const { return active_; }

  KivBasResult Disable();
  KivBasResult Enable();

  // Returns to the state before the first switch.
  void Revert();

 private:
  KivBasResult Switch(uint32_t disabled);

  bool active_;
  std::optional<uint32_t> saved_;
};

// Rewrites a path below the native system folder into the one below the 32-bit system folder, its tail in upper case.
// Any other path comes back unchanged with BAS_S_ALREADY_PRESENT.
KivBasResult KivBasMapNativeSystemPath(KivBasStringView path, KivBasString& mapped);
