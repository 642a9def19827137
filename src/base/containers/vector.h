#pragma once

#include <new>

#include "base/containers/memory.h"

// A growable array, for one thread at a time. It moves; copying can fail, so it is Assign. A failure leaves the
// elements as they were. Elements must move without failing, and are copied by KivBasAssignValue. Indexes are not
// checked.
template <typename T>
class KivBasVector {
 public:
  constexpr KivBasVector() = default;
  KivBasVector(KivBasVector&& other) noexcept { Swap(other); }
  KivBasVector& operator=(KivBasVector&& other) noexcept {
    KivBasVector(std::move(other)).Swap(*this);
    return *this;
  }
  ~KivBasVector() {
    Clear();
    KivBasFree(data_);
  }

  size_t Size() const { return size_; }
  size_t Capacity() const { return capacity_; }
  bool IsEmpty() const { return size_ == 0; }
  T* Data() { return data_; }
  const T* Data() const { return data_; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& operator[](size_t index) { return data_[index]; }
  const T& operator[](size_t index) const { return data_[index]; }
  T& Front() { return data_[0]; }
  const T& Front() const { return data_[0]; }
  T& Back() { return data_[size_ - 1]; }
  const T& Back() const { return data_[size_ - 1]; }

  // The index of the first equal element, or kKivBasNotFound.
  template <typename Value>
  size_t Find(const Value& value) const {
    for (size_t i = 0; i < size_; ++i) {
      if (data_[i] == value) return i;
    }
    return kKivBasNotFound;
  }
  template <typename Value>
  bool Contains(const Value& value) const {
    return Find(value) != kKivBasNotFound;
  }

  KivBasResult Reserve(size_t count, KivBasGrowth growth = KivBasGrowth::kExact) {
    if (count <= capacity_) return BAS_OK;
    KivBasVector grown;
    grown.capacity_ = KivBasGrownCapacity(count, sizeof(T), growth);
    grown.data_ = static_cast<T*>(KivBasAllocate(grown.capacity_, sizeof(T)));
    if (!grown.data_) return BAS_E_OUTOFMEMORY;
    grown.AppendMoved(*this);
    Swap(grown);
    return BAS_OK;
  }

  // New elements of a plain type are not cleared.
  KivBasResult Resize(size_t count, KivBasGrowth growth = KivBasGrowth::kExact) {
    KIV_TRY(Reserve(count, growth));
    Truncate(count);
    for (size_t i = size_; i < count; ++i) new (data_ + i) T;
    size_ = count;
    return BAS_OK;
  }

  // Both keep the block.
  void Truncate(size_t count) {
    while (size_ > count) data_[--size_].~T();
  }
  void Clear() { Truncate(0); }

  // Takes an element to move or to copy, or whatever an element can be assigned from: names.PushBack(L"text"). An
  // element that could not be moved in stays with the caller.
  template <typename Value = T>
  KivBasResult PushBack(Value&& value) {
    if constexpr (std::is_same_v<Value, T>) {
      KIV_TRY(Reserve(size_ + 1, KivBasGrowth::kAmortised));
      new (data_ + size_) T(std::move(value));
      ++size_;
      return BAS_OK;
    } else {
      T element{};
      KIV_TRY(KivBasAssignValue(element, std::forward<Value>(value)));
      return PushBack(std::move(element));
    }
  }
  void PopBack() {
    if (size_ != 0) Truncate(size_ - 1);
  }

  template <typename Value = T>
  KivBasResult Insert(size_t index, Value&& value) {
    KIV_TRY(PushBack(std::forward<Value>(value)));
    RotateTailTo(index, size_ - 1);
    return BAS_OK;
  }

  // The source of a range may lie in this vector.
  KivBasResult Append(const T* first, size_t count) { return AppendCopies(first, count, KivBasGrowth::kAmortised); }
  KivBasResult AppendRange(const T* first, const T* last) { return Append(first, last - first); }
  KivBasResult InsertRange(size_t index, const T* first, const T* last) {
    const size_t old_size = size_;
    KIV_TRY(AppendRange(first, last));
    RotateTailTo(index, old_size);
    return BAS_OK;
  }
  KivBasResult Assign(const T* first, size_t count) {
    if constexpr (std::is_trivially_copyable_v<T>) {
      KIV_TRY(Reserve(count));
      KivBasCopyElements(data_, first, count);
      size_ = count;
    } else {
      KivBasVector copy;
      KIV_TRY(copy.AppendCopies(first, count, KivBasGrowth::kExact));
      Swap(copy);
    }
    return BAS_OK;
  }
  KivBasResult AssignRange(const T* first, const T* last) { return Assign(first, last - first); }

  // The range is another vector or a view.
  template <typename Range>
  KivBasResult Append(const Range& range) {
    return AppendRange(range.begin(), range.end());
  }
  template <typename Range>
  KivBasResult Assign(const Range& range) {
    return AssignRange(range.begin(), range.end());
  }

  void EraseRange(size_t index, size_t count) {
    if (count == 0) return;
    for (size_t i = index; i + count < size_; ++i) data_[i] = std::move(data_[i + count]);
    Truncate(size_ - count);
  }
  void Erase(size_t index) { EraseRange(index, 1); }

  // Answers how many elements went.
  template <typename Predicate>
  size_t EraseIf(Predicate matches) {
    size_t kept = 0;
    for (size_t i = 0; i < size_; ++i) {
      if (matches(data_[i])) continue;
      if (kept != i) data_[kept] = std::move(data_[i]);
      ++kept;
    }
    const size_t erased = size_ - kept;
    Truncate(kept);
    return erased;
  }

  void Swap(KivBasVector& other) {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

 private:
  // The room must be there.
  void AppendMoved(KivBasVector& source) {
    if constexpr (std::is_trivially_copyable_v<T>) {
      KivBasCopyElements(end(), source.data_, source.size_);
      size_ += source.size_;
    } else {
      for (T& element : source) new (data_ + size_++) T(std::move(element));
    }
  }

  KivBasResult AppendCopies(const T* first, size_t count, KivBasGrowth growth) {
    const size_t old_size = size_;
    const size_t own_index = (reinterpret_cast<uintptr_t>(first) - reinterpret_cast<uintptr_t>(data_)) / sizeof(T);
    KIV_TRY(Resize(KivBasSaturatingAdd(old_size, count), growth));
    if (own_index < old_size) first = data_ + own_index;

    if constexpr (std::is_trivially_copyable_v<T>) {
      KivBasCopyElements(data_ + old_size, first, count);
    } else {
      for (size_t i = 0; i < count; ++i) {
        if (const KivBasResult result = KivBasAssignValue(data_[old_size + i], first[i]); Failed(result)) {
          Truncate(old_size);
          return result;
        }
      }
    }
    return BAS_OK;
  }

  // Brings the elements from `tail` on in front of the one at `index`.
  void RotateTailTo(size_t index, size_t tail) {
    if (index == tail || tail == size_) return;
    Reverse(index, tail);
    Reverse(tail, size_);
    Reverse(index, size_);
  }

  void Reverse(size_t first, size_t last) {
    for (; first + 1 < last; ++first, --last) std::swap(data_[first], data_[last - 1]);
  }

  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

using KivBasByteVector = KivBasVector<uint8_t>;
using KivBasWcharVector = KivBasVector<wchar_t>;
using KivBasUInt32Vector = KivBasVector<uint32_t>;
using KivBasVector16 = KivBasVector<KivBasByteVector>;
template <typename T>
using KivBasPtrVector = KivBasVector<T*>;
