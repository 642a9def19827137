#pragma once

#include <cstdint>

#include "base/result.h"

// A 48-bit linear congruential generator. It is not cryptographic: a few of its values give away all the others.
// An object has no lock; the functions below share one for each module and may be called from any thread.
class KivBasRandom {
 public:
  // Takes one step and gives its 31 bits.
  uint32_t Next();
  // Every fourth byte, counted from the end, is below 0x80.
  void Fill(uint8_t* first, uint8_t* last);
  void Mix(const uint8_t* first, const uint8_t* last);

 private:
  uint64_t state_ = 0;
};

// For base initialisation only, which runs before any other user of the generator.
KivBasResult BasRandomSeed();

uint8_t BasRandomByte();
void BasRandomFill(void* out, uint32_t length);
