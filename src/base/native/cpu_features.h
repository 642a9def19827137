#pragma once

#include <cstdint>

// The feature words of CPUID leaves 1 and 7, read once. Any thread may ask for them, also during static
// initialisation.
struct KivBasCpuFeatures {
  bool HasSse2() const;
  // The SHA instructions, with the SSSE3 and SSE4.1 ones that go with them.
  bool HasShaExtensions() const;

  uint32_t edx;
  uint32_t ecx;
  uint32_t extended_ebx;  // leaf 7, sub-leaf 0
};

const KivBasCpuFeatures& BasCpuFeatures();
