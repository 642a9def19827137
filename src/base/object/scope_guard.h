#pragma once

#include <utility>

// Runs an action when the scope ends, unless it was dismissed: KivBasScopeGuard undo([&] { Remove(path); });
template <typename Action>
class [[nodiscard]] KivBasScopeGuard {
 public:
  explicit KivBasScopeGuard(Action action) : action_(std::move(action)) {}
  KivBasScopeGuard(const KivBasScopeGuard&) = delete;
  KivBasScopeGuard& operator=(const KivBasScopeGuard&) = delete;
  ~KivBasScopeGuard() {
    if (armed_) (void)action_();
  }

  void Dismiss() { armed_ = false; }

 private:
  Action action_;
  bool armed_ = true;
};
