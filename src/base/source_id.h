#pragma once

#include <cstdint>

// A log line, and the place where a failure began, name a source file by a GUID made at compile time from the file's
// path in the source tree. tools/logs.py makes the same GUIDs to show the paths again.

inline constexpr uint64_t kBasSourceHashPrime = 0x100000001B3;

// 64-bit FNV-1a.
consteval uint64_t BasHashSourcePath(const char* path) {
  uint64_t hash = 0xCBF29CE484222325;
  for (; *path; ++path) hash = (hash ^ static_cast<uint8_t>(*path)) * kBasSourceHashPrime;
  return hash;
}

struct KivBasSourceId {
  // The digits are those of the hash, then those of the hash times the prime.
  consteval explicit KivBasSourceId(uint64_t hash) {
    const uint64_t halves[] = {hash, hash * kBasSourceHashPrime};
    int index = 0;
    for (wchar_t& place : text) {
      if (place != L'x') continue;
      place = L"0123456789abcdef"[halves[index / 16] >> (60 - index % 16 * 4) & 15];
      ++index;
    }
  }

  wchar_t text[37] = L"xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";
};

// One copy for each source file, however many traces and failures it has.
template <uint64_t kPathHash>
inline constexpr KivBasSourceId kBasSourceId{kPathHash};

// The id of the file that the macro using it is written in.
#define KIV_SOURCE_ID (kBasSourceId<BasHashSourcePath(__FILE__)>.text)
