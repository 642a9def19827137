#pragma once

// The interface of libcef.dll, our own small layer that shows pages in the browser installed on the machine (see
// docs/browser.md). Its headers need neither Windows' headers nor the framework, and nothing in them allocates through
// the standard library. The functions whose names begin with `LibCef` are exports that the inline code here calls.

#include <atomic>
#include <cstddef>
#include <type_traits>
#include <utility>

struct HINSTANCE__;
struct HWND__;
using CefInstanceHandle = HINSTANCE__*;
using CefWindowHandle = HWND__*;

// The root of every counted object. A new object has the count 0, so it goes into a CefRefPtr at once.
class CefBase {
 public:
  virtual int AddRef() = 0;
  virtual int Release() = 0;
  virtual int GetRefCt() = 0;

 protected:
  virtual ~CefBase() = default;
};

// Counts references, from any thread, for a class that implements the given interfaces:
//   class Client final : public CefRefCounted<CefClient, CefLoadHandler> { ... };
template <typename... Interfaces>
class CefRefCounted : public Interfaces... {
 public:
  int AddRef() final { return ++references_; }
  int Release() final {
    const int left = --references_;
    if (left == 0) delete this;
    return left;
  }
  int GetRefCt() final { return references_; }

 private:
  std::atomic<int> references_ = 0;
};

// Holds one reference. Making one from a plain pointer always adds a reference, so `return this;` is right.
template <typename T>
class CefRefPtr {
 public:
  CefRefPtr() = default;
  CefRefPtr(std::nullptr_t) {}
  CefRefPtr(T* object) : object_(object) {
    if (object_) object_->AddRef();
  }
  CefRefPtr(const CefRefPtr& other) : CefRefPtr(other.object_) {}
  CefRefPtr(CefRefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  template <typename U>
  requires std::is_convertible_v<U*, T*> CefRefPtr(const CefRefPtr<U>& other) : CefRefPtr(other.get()) {}
  ~CefRefPtr() {
    if (object_) object_->Release();
  }

  CefRefPtr& operator=(CefRefPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};
