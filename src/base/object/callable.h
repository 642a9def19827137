#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

template <typename Signature>
class KivBasCallable;

// Holds a small function object, such as a lambda with a few captures, inside itself, so that nothing about it can
// fail. An empty holder must not be called.
template <typename Result, typename... Arguments>
class KivBasCallable<Result(Arguments...)> {
 public:
  KivBasCallable() = default;
  KivBasCallable(const KivBasCallable& other) { CopyFrom(other); }
  KivBasCallable(KivBasCallable&& other) noexcept { MoveFrom(other); }
  template <typename Target>
  requires(!std::is_same_v<Target, KivBasCallable> && std::is_invocable_r_v<Result, Target&, Arguments...>)
      KivBasCallable(Target target)
      : operations_(&kOperations<Target>) {
    static_assert(sizeof(Target) <= kRoom, "capture less, or by reference");
    static_assert(alignof(Target) <= alignof(uint64_t));
    new (storage_) Target(std::move(target));
  }
  KivBasCallable& operator=(KivBasCallable other) noexcept {
    Reset();
    MoveFrom(other);
    return *this;
  }
  ~KivBasCallable() { Reset(); }

  explicit operator bool() const { return operations_ != nullptr; }
  Result operator()(Arguments... arguments) const {
    return operations_->invoke(storage_, std::forward<Arguments>(arguments)...);
  }

  void Reset() {
    if (operations_) std::exchange(operations_, nullptr)->destroy(storage_);
  }

 private:
  static constexpr size_t kRoom = 6 * sizeof(void*);

  struct Operations {
    Result (*invoke)(void* target, Arguments... arguments);
    void (*destroy)(void* target);
    void (*copy)(const void* target, void* place);
    void (*move)(void* target, void* place);
  };

  template <typename Target>
  static constexpr Operations kOperations = {
      [](void* target, Arguments... arguments) -> Result {
        return (*static_cast<Target*>(target))(std::forward<Arguments>(arguments)...);
      },
      [](void* target) { static_cast<Target*>(target)->~Target(); },
      [](const void* target, void* place) { new (place) Target(*static_cast<const Target*>(target)); },
      [](void* target, void* place) { new (place) Target(std::move(*static_cast<Target*>(target))); },
  };

  void CopyFrom(const KivBasCallable& other) {
    operations_ = other.operations_;
    if (operations_) operations_->copy(other.storage_, storage_);
  }
  void MoveFrom(KivBasCallable& other) {
    operations_ = other.operations_;
    if (operations_) operations_->move(other.storage_, storage_);
    other.Reset();
  }

  const Operations* operations_ = nullptr;
  alignas(uint64_t) mutable std::byte storage_[kRoom];
};
