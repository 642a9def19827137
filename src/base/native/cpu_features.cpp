#include "base/native/cpu_features.h"

#include <cpuid.h>

namespace {

KivBasCpuFeatures ReadFeatures() {
  constexpr uint32_t kFeatureLeaf = 1;
  constexpr uint32_t kExtendedFeatureLeaf = 7;
  KivBasCpuFeatures features{};
  uint32_t eax = 0;
  uint32_t ebx = 0;
  uint32_t ecx = 0;
  uint32_t edx = 0;
  __get_cpuid(kFeatureLeaf, &eax, &ebx, &features.ecx, &features.edx);
  // Leaves that the processor does not have are left at zero.
  __get_cpuid_count(kExtendedFeatureLeaf, 0, &eax, &features.extended_ebx, &ecx, &edx);
  return features;
}

}  // namespace

bool KivBasCpuFeatures::HasSse2() const { return (edx & bit_SSE2) != 0; }

bool KivBasCpuFeatures::HasShaExtensions() const {
  return (extended_ebx & bit_SHA) && (ecx & bit_SSSE3) && (ecx & bit_SSE4_1);
}

const KivBasCpuFeatures& BasCpuFeatures() {
  static const KivBasCpuFeatures features = ReadFeatures();
  return features;
}
