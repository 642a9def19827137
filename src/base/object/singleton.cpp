#include "base/object/singleton.h"

#include <atomic>

#include "base/sync/timeout.h"

namespace {

enum State : int32_t { kNone, kCreating, kReady, kInUse, kDestroyed };

bool Change(int32_t& word, int32_t from, State to) { return std::atomic_ref(word).compare_exchange_strong(from, to); }

}  // namespace

KivBasSingletonState::Turn KivBasSingletonState::Enter() {
  for (;; BasSleep(0)) {
    if (Change(word_, kReady, kInUse)) return Turn::kUse;
    if (Change(word_, kNone, kCreating)) return Turn::kCreate;
    if (std::atomic_ref(word_) == kDestroyed) return Turn::kDestroyed;
  }
}

void KivBasSingletonState::Leave() { std::atomic_ref(word_).store(kReady); }
void KivBasSingletonState::AbandonCreation() { std::atomic_ref(word_).store(kNone); }
void KivBasSingletonState::LeaveDestroyed() { std::atomic_ref(word_).store(kDestroyed); }
