#include "base/containers/memory.h"

#include <cstring>

#include "base/native/windows.h"

namespace {

constexpr size_t kFirstBlockBytes = 256;

bool GetByteSize(size_t count, size_t element_size, size_t& bytes) {
  return !__builtin_mul_overflow(count, element_size, &bytes) && bytes <= size_t{PTRDIFF_MAX};
}

}  // namespace

void* KivBasAllocate(size_t count, size_t element_size) {
  size_t bytes = 0;
  return GetByteSize(count, element_size, bytes) ? HeapAlloc(GetProcessHeap(), 0, bytes) : nullptr;
}

bool KivBasResizeInPlace(void* block, size_t count, size_t element_size) {
  size_t bytes = 0;
  return GetByteSize(count, element_size, bytes) &&
         HeapReAlloc(GetProcessHeap(), HEAP_REALLOC_IN_PLACE_ONLY, block, bytes) != nullptr;
}

void KivBasFree(void* block) {
  if (block) HeapFree(GetProcessHeap(), 0, block);
}

size_t KivBasGrownCapacity(size_t count, size_t element_size, KivBasGrowth growth) {
  if (growth == KivBasGrowth::kExact) return count;
  if (uint64_t{count} * element_size < kFirstBlockBytes) return kFirstBlockBytes / element_size + 1;
  return KivBasSaturatingAdd(count, count / 2);
}

int KivBasCompareBytes(const void* a, const void* b, size_t byte_count) {
  const int difference = byte_count == 0 ? 0 : std::memcmp(a, b, byte_count);
  return (difference > 0) - (difference < 0);
}
