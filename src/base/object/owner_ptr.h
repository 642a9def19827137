#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "base/result.h"

struct KivBasDeleteObject {
  template <typename T>
  void operator()(T* object) const {
    static_assert(sizeof(T) > 0, "the type must be complete where its owner ends");
    delete object;
  }
};

struct KivBasReleaseObject {
  template <typename T>
  void operator()(T* object) const {
    object->Release();
  }
};

// The sole owner of an object, for one thread at a time.
template <typename T, typename Dispose = KivBasDeleteObject>
class KivBasOwnerPtr {
 public:
  constexpr KivBasOwnerPtr() = default;
  constexpr KivBasOwnerPtr(std::nullptr_t) {}
  explicit KivBasOwnerPtr(T* object) : object_(object) {}
  KivBasOwnerPtr(KivBasOwnerPtr&& other) noexcept : object_(other.Detach()) {}
  template <typename Derived>
  requires std::is_convertible_v<Derived*, T*> KivBasOwnerPtr(KivBasOwnerPtr<Derived, Dispose>&& other)
      : object_(other.Detach()) {}
  KivBasOwnerPtr& operator=(KivBasOwnerPtr&& other) noexcept {
    Reset(other.Detach());
    return *this;
  }
  ~KivBasOwnerPtr() { Reset(); }

  // Owns a new object, or keeps the old one when memory runs out.
  template <typename Object = T, typename... Arguments>
  KivBasResult Create(Arguments&&... arguments) {
    T* const object = new (std::nothrow) Object(std::forward<Arguments>(arguments)...);
    if (!object) return BAS_E_OUTOFMEMORY;
    Reset(object);
    return BAS_OK;
  }

  T* Get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  bool operator==(const T* object) const { return object_ == object; }

  void Reset(T* object = nullptr) {
    if (T* const old = std::exchange(object_, object)) Dispose()(old);
  }
  [[nodiscard]] T* Detach() { return std::exchange(object_, nullptr); }

 private:
  T* object_ = nullptr;
};

// The sole owner of an interface that ends with its own Release.
template <typename T>
using KivBasInterfacePtr = KivBasOwnerPtr<T, KivBasReleaseObject>;

// Null when memory runs out.
template <typename T, typename... Arguments>
KivBasOwnerPtr<T> KivBasMakeOwned(Arguments&&... arguments) {
  return KivBasOwnerPtr<T>(new (std::nothrow) T(std::forward<Arguments>(arguments)...));
}

// An object of which its owner knows only that it can be deleted.
class KivBasDisposable {
 public:
  virtual ~KivBasDisposable() = default;
};
