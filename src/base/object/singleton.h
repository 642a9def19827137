#pragma once

#include "base/object/ref_ptr.h"
#include "base/object/scope_guard.h"

// The state word of a lazy singleton. A thread that meets another one at work yields and tries again.
class KivBasSingletonState {
 public:
  enum class Turn { kCreate, kUse, kDestroyed };

  // Every turn but kDestroyed is the caller's alone until it calls one of the three that follow.
  Turn Enter();
  void Leave();
  void AbandonCreation();
  void LeaveDestroyed();

 private:
  int32_t word_ = 0;
};

// A module's one instance of a counted object, made on first use by whichever thread comes first. Declare it constinit;
// it has no destructor, so it may be used at any time, and the module's exit steps call Shutdown. Whoever comes after
// that, or after a creation that failed, gets an instance of their own.
template <typename T>
class KivBasSingleton {
 public:
  KivBasResult Get(KivBasRefPtr<T>& instance) {
    return Get([](KivBasRefPtr<T>& created) { return created.Create(); }, instance);
  }

  // `create` takes a KivBasRefPtr<T>& and answers a result. It must not ask for this singleton.
  template <typename Create>
  KivBasResult Get(Create create, KivBasRefPtr<T>& instance) {
    KivBasRefPtr<T> found = ShareOrCreate(create);
    if (!found) KIV_TRY(create(found));
    instance = std::move(found);
    return BAS_OK;
  }

  void Shutdown() {
    if (state_.Enter() == Turn::kDestroyed) return;
    // Released after the state has moved on, so that the instance's destructor may ask for the singleton.
    const auto last = KivBasRefPtr<T>::Adopt(std::exchange(instance_, nullptr));
    state_.LeaveDestroyed();
  }

 private:
  using Turn = KivBasSingletonState::Turn;

  template <typename Create>
  KivBasRefPtr<T> ShareOrCreate(Create& create) {
    const Turn turn = state_.Enter();
    if (turn == Turn::kDestroyed) return nullptr;
    if (turn == Turn::kCreate) {
      KivBasScopeGuard on_exception([this] { state_.AbandonCreation(); });
      if (KivBasRefPtr<T> created; Succeeded(create(created))) instance_ = created.Detach();
      on_exception.Dismiss();
    }
    KivBasRefPtr<T> shared = KivBasShare(instance_);
    state_.Leave();
    return shared;
  }

  KivBasSingletonState state_;
  T* instance_ = nullptr;
};
