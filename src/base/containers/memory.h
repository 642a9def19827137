#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "base/result.h"

// What a search answers when there is no match.
inline constexpr size_t kKivBasNotFound = SIZE_MAX;
// As a count: everything that remains, or all that comes before the NUL.
inline constexpr size_t kKivBasToEnd = SIZE_MAX;

// Strings and containers keep their blocks on the process heap, so one module may free what another allocated. A lack
// of memory, or a byte size that overflows, gives null.
void* KivBasAllocate(size_t count, size_t element_size);
bool KivBasResizeInPlace(void* block, size_t count, size_t element_size);
void KivBasFree(void* block);

enum class KivBasGrowth { kExact, kAmortised };

// The capacity that a container takes when it needs room for `count` elements.
size_t KivBasGrownCapacity(size_t count, size_t element_size, KivBasGrowth growth);

// A sum that overflows becomes a size that no allocation can satisfy.
constexpr size_t KivBasSaturatingAdd(size_t a, size_t b) { return a > SIZE_MAX - b ? SIZE_MAX : a + b; }

// The ranges may overlap, and may be null when they are empty.
void KivBasMoveBytes(void* destination, const void* source, size_t byte_count);

template <typename T>
void KivBasCopyElements(T* destination, const T* source, size_t count) {
  static_assert(std::is_trivially_copyable_v<T>);
  KivBasMoveBytes(destination, source, count * sizeof(T));
}

// -1, 0 or 1, comparing unsigned bytes.
int KivBasCompareBytes(const void* a, const void* b, size_t byte_count);

// How containers store a value: by assignment where that cannot fail, else through the type's own Assign.
template <typename T, typename Source>
KivBasResult KivBasAssignValue(T& target, Source&& source) {
  if constexpr (std::is_assignable_v<T&, Source&&>) {
    target = std::forward<Source>(source);
    return BAS_OK;
  } else {
    return target.Assign(source);
  }
}
