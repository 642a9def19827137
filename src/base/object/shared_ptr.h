#pragma once

#include "base/object/ref_ptr.h"

// Shares an object that has no count of its own; the count lives in the same block. Any thread and any module may drop
// the last reference, but one holder is for one thread at a time.
template <typename T>
class KivBasSharedPtr {
 public:
  constexpr KivBasSharedPtr() = default;
  constexpr KivBasSharedPtr(std::nullptr_t) {}
  KivBasSharedPtr(const KivBasSharedPtr&) = default;
  KivBasSharedPtr(KivBasSharedPtr&& other) noexcept { Swap(other); }
  template <typename Derived>
  requires std::is_convertible_v<Derived*, T*> KivBasSharedPtr(KivBasSharedPtr<Derived> other)
      : control_(std::move(other.control_)), object_(other.object_) {}
  KivBasSharedPtr& operator=(KivBasSharedPtr other) noexcept {
    Swap(other);
    return *this;
  }

  // Holds a new object, or keeps the old one when memory runs out.
  template <typename Object = T, typename... Arguments>
  KivBasResult MakeShared(Arguments&&... arguments) {
    KivBasRefPtr<Block<Object>> block;
    KIV_TRY(block.Create(std::forward<Arguments>(arguments)...));
    object_ = &block->object;
    control_ = std::move(block);
    return BAS_OK;
  }

  T* Get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  bool operator==(const KivBasSharedPtr& other) const { return object_ == other.object_; }
  bool operator==(const T* object) const { return object_ == object; }

  void Reset() { *this = nullptr; }
  void Swap(KivBasSharedPtr& other) {
    control_.Swap(other.control_);
    std::swap(object_, other.object_);
  }

 private:
  template <typename Other>
  friend class KivBasSharedPtr;

  template <typename Object>
  struct Block final : KivBasRefObject {
    template <typename... Arguments>
    explicit Block(Arguments&&... arguments) : object(std::forward<Arguments>(arguments)...) {}

    Object object;
  };

  KivBasRefPtr<KivBasRefObject> control_;
  T* object_ = nullptr;
};

template <typename T>
using KivBasSharedPtrVector = KivBasVector<KivBasSharedPtr<T>>;
