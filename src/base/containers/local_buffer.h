#pragma once

#include "base/containers/memory.h"

// Scratch space for a system query: on the stack while the answer is small, on the heap when it is not. It is aligned
// for any record, and Reserve does not keep its content.
template <typename T, size_t kInlineCount>
class KivBasLocalBuffer {
 public:
  KivBasLocalBuffer() = default;
  KivBasLocalBuffer(const KivBasLocalBuffer&) = delete;
  KivBasLocalBuffer& operator=(const KivBasLocalBuffer&) = delete;
  ~KivBasLocalBuffer() { KivBasFree(heap_); }

  KivBasResult Reserve(size_t count) {
    if (count <= capacity_) return BAS_OK;
    void* const block = KivBasAllocate(count, sizeof(T));
    if (!block) return BAS_E_OUTOFMEMORY;
    KivBasFree(std::exchange(heap_, static_cast<T*>(block)));
    capacity_ = count;
    return BAS_OK;
  }

  T* Data() { return heap_ ? heap_ : inline_; }
  const T* Data() const { return heap_ ? heap_ : inline_; }
  size_t Capacity() const { return capacity_; }
  template <typename Record>
  Record* As() {
    return reinterpret_cast<Record*>(Data());
  }

 private:
  alignas(uint64_t) T inline_[kInlineCount];
  T* heap_ = nullptr;
  size_t capacity_ = kInlineCount;
};

using KivBasLocalBuffer256 = KivBasLocalBuffer<wchar_t, 256>;
