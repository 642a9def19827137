#pragma once

#include <cstdint>

// The feature words of CPUID leaf 1, read once. Any thread may ask for them, also during static initialisation.
struct KivBasCpuFeatures {
  bool HasSse2() const;

  uint32_t edx;
  uint32_t ecx;
};

const KivBasCpuFeatures& BasCpuFeatures();
