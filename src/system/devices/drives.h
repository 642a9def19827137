#pragma once

// The drive letters that this process sees.

#include <array>

#include "base/text/string.h"

enum class KivBasDriveType : uint32_t { kNone = 0, kRemovable = 2, kFixed = 3, kRemote = 4, kCdRom = 5, kRamDisk = 6 };

// Lower-case letters, with c first when it is there: it is the likeliest match.
struct KivBasDriveLetters {
  static KivBasDriveLetters FromMask(uint32_t drive_mask);

  const wchar_t* begin() const { return letters.data(); }
  const wchar_t* end() const { return letters.data() + count; }

  uint32_t count = 0;
  std::array<wchar_t, L'z' - L'a' + 1> letters{};
};

KivBasResult KivBasGetProcessDeviceMap(KivBasDriveLetters& letters);

// kNone for a letter that is not in use.
KivBasResult KivBasGetDriveType(wchar_t letter, KivBasDriveType& type);

// One drive and the device behind it.
struct KivBasDriveMap {
  // Sets the letter, in upper case, and the target of its link. A network drive's target loses its logon component.
  KivBasResult ReadLink(wchar_t drive_letter);

  // The same, and then follows the target for as long as it is a link itself.
  KivBasResult ResolveNetworkLink(wchar_t drive_letter);

  // Writes the drive and then the tail.
  KivBasResult MakeDosPath(KivBasStringView tail, KivBasString& dos_path) const;

  wchar_t letter = 0;
  KivBasString target;
};
