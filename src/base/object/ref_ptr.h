#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "base/containers/vector.h"
#include "base/object/atomic_count.h"
#include "base/result.h"

// The base of every counted object. Its creator holds the first reference. Any thread and any module may release the
// last one: the object is freed by the code of the module that made it.
class KivBasRefObject {
 public:
  virtual ~KivBasRefObject() = default;

  virtual int32_t AddRef() { return count_.Increment(); }
  virtual int32_t Release();

 protected:
  KivBasRefObject() = default;

  // The body of Release for an object that has a last step to take while it is still whole.
  template <typename Finish>
  int32_t ReleaseWithFinish(Finish finish) {
    if (const int32_t count = count_.Decrement(); count != 0) return count;
    // The step may take and drop references of its own, which must not reach zero a second time.
    count_.Increment();
    finish();
    return KivBasRefObject::Release();
  }

 private:
  KivBasAtomicCount count_{1};
};

// Holds one reference to an object that has AddRef and Release. One holder is for one thread at a time.
template <typename T>
class KivBasRefPtr {
 public:
  constexpr KivBasRefPtr() = default;
  constexpr KivBasRefPtr(std::nullptr_t) {}
  KivBasRefPtr(const KivBasRefPtr& other) : KivBasRefPtr(Share(other.object_)) {}
  KivBasRefPtr(KivBasRefPtr&& other) noexcept : object_(other.Detach()) {}
  template <typename Derived>
  requires std::is_convertible_v<Derived*, T*> KivBasRefPtr(KivBasRefPtr<Derived> other) : object_(other.Detach()) {}
  KivBasRefPtr& operator=(KivBasRefPtr other) noexcept {
    Swap(other);
    return *this;
  }
  ~KivBasRefPtr() { Reset(); }

  // Adopt takes over the caller's reference; Share adds one.
  static KivBasRefPtr Adopt(T* object) {
    KivBasRefPtr holder;
    holder.object_ = object;
    return holder;
  }
  static KivBasRefPtr Share(T* object) {
    if (object) object->AddRef();
    return Adopt(object);
  }

  // Holds a new object, or keeps the old one when memory runs out.
  template <typename Object = T, typename... Arguments>
  KivBasResult Create(Arguments&&... arguments) {
    T* const object = new (std::nothrow) Object(std::forward<Arguments>(arguments)...);
    if (!object) return BAS_E_OUTOFMEMORY;
    *this = Adopt(object);
    return BAS_OK;
  }

  T* Get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  bool operator==(const KivBasRefPtr& other) const { return object_ == other.object_; }
  bool operator==(const T* object) const { return object_ == object; }

  void Reset() {
    if (T* const object = Detach()) object->Release();
  }
  [[nodiscard]] T* Detach() { return std::exchange(object_, nullptr); }
  T** ReleaseAndGetAddressOf() {
    Reset();
    return &object_;
  }
  void Swap(KivBasRefPtr& other) { std::swap(object_, other.object_); }

 private:
  T* object_ = nullptr;
};

template <typename T>
KivBasRefPtr<T> KivBasShare(T* object) {
  return KivBasRefPtr<T>::Share(object);
}

// Null when memory runs out.
template <typename T, typename... Arguments>
KivBasRefPtr<T> KivBasMakeRef(Arguments&&... arguments) {
  return KivBasRefPtr<T>::Adopt(new (std::nothrow) T(std::forward<Arguments>(arguments)...));
}

template <typename T>
using KivBasRefPtrVector = KivBasVector<KivBasRefPtr<T>>;
