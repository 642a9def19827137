#pragma once

#include <cstdint>

// A count that any thread may change. Both changes answer the new value.
class KivBasAtomicCount {
 public:
  constexpr explicit KivBasAtomicCount(int32_t value) : value_(value) {}
  KivBasAtomicCount(const KivBasAtomicCount&) = delete;
  KivBasAtomicCount& operator=(const KivBasAtomicCount&) = delete;

  int32_t Increment() { return __atomic_add_fetch(&value_, 1, __ATOMIC_SEQ_CST); }
  int32_t Decrement() { return __atomic_sub_fetch(&value_, 1, __ATOMIC_SEQ_CST); }
  int32_t Value() const { return __atomic_load_n(&value_, __ATOMIC_SEQ_CST); }

 private:
  int32_t value_;
};
