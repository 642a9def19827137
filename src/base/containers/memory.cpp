#include "base/containers/memory.h"

#include <emmintrin.h>

#include <cstring>

#include "base/native/cpu_features.h"
#include "base/native/windows.h"

namespace {

constexpr size_t kFirstBlockBytes = 256;
constexpr size_t kCacheLineBytes = 64;
constexpr size_t kLargestPlainCopy = 1024;

bool GetByteSize(size_t count, size_t element_size, size_t& bytes) {
  return !__builtin_mul_overflow(count, element_size, &bytes) && bytes <= size_t{PTRDIFF_MAX};
}

bool CanStream(const void* destination, const void* source, size_t byte_count) {
  const auto to = reinterpret_cast<uintptr_t>(destination);
  const auto from = reinterpret_cast<uintptr_t>(source);
  const size_t distance = to > from ? to - from : from - to;
  return byte_count > kLargestPlainCopy && distance >= byte_count && distance % kCacheLineBytes == 0 &&
         BasCpuFeatures().HasSse2();
}

// Whole lines are written past the cache, so that a large copy does not push out what the caller works on.
void Stream(uint8_t* destination, const uint8_t* source, size_t byte_count) {
  const size_t head = -reinterpret_cast<uintptr_t>(source) % kCacheLineBytes;
  const size_t lines_end = byte_count - (byte_count - head) % kCacheLineBytes;
  std::memcpy(destination, source, head);
  for (size_t offset = head; offset < lines_end; offset += sizeof(__m128i)) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(destination + offset),
                     _mm_load_si128(reinterpret_cast<const __m128i*>(source + offset)));
  }
  std::memcpy(destination + lines_end, source + lines_end, byte_count - lines_end);
  _mm_sfence();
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

void KivBasMoveBytes(void* destination, const void* source, size_t byte_count) {
  if (CanStream(destination, source, byte_count)) {
    Stream(static_cast<uint8_t*>(destination), static_cast<const uint8_t*>(source), byte_count);
  } else if (byte_count != 0) {
    std::memmove(destination, source, byte_count);
  }
}

int KivBasCompareBytes(const void* a, const void* b, size_t byte_count) {
  const int difference = byte_count == 0 ? 0 : std::memcmp(a, b, byte_count);
  return (difference > 0) - (difference < 0);
}
