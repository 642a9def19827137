#include "base/native/cpu_features.h"

#include <cpuid.h>

namespace {

KivBasCpuFeatures ReadFeatures() {
  constexpr uint32_t kFeatureLeaf = 1;
  KivBasCpuFeatures features{};
  uint32_t eax = 0;
  uint32_t ebx = 0;
  __get_cpuid(kFeatureLeaf, &eax, &ebx, &features.ecx, &features.edx);
  return features;
}

}  // namespace

bool KivBasCpuFeatures::HasSse2() const { return (edx & bit_SSE2) != 0; }

const KivBasCpuFeatures& BasCpuFeatures() {
  static const KivBasCpuFeatures features = ReadFeatures();
  return features;
}
