#pragma once

#include <span>

#include "base/containers/vector.h"
#include "base/sync/wait_handle.h"

// Waits until any of its members is signalled. It belongs to one thread, and does not own the members: they must
// outlive their membership.
class KivBasWaitSet {
 public:
  KivBasWaitSet() = default;
  KivBasWaitSet(const KivBasWaitSet&) = delete;
  KivBasWaitSet& operator=(const KivBasWaitSet&) = delete;
  virtual ~KivBasWaitSet() = default;

  // BAS_S_ALREADY_IN_SET, or BAS_S_WAIT_SET_LARGE when the set has outgrown WaitAny.
  KivBasResult Add(KivBasWaitHandle& object);
  // BAS_S_NOT_IN_SET when it was no member.
  KivBasResult Remove(KivBasWaitHandle& object);

  size_t Size() const { return members_.Size(); }

  // For up to 64 members. With BAS_OK or BAS_S_ABANDONED it hands out the first signalled member.
  KivBasResult WaitAny(uint32_t timeout_ms, KivBasWaitHandle** signalled = nullptr);

  // For any number of members. It waits on every member that is signalled, which resets an auto-reset one, and hands
  // them out in the set's order as far as there is room: give it room for Size() to miss none.
  KivBasResult WaitAnyLarge(uint32_t timeout_ms, std::span<KivBasWaitHandle*> signalled, size_t& count);
  KivBasResult WaitAnyLarge(uint32_t timeout_ms);

 protected:
  // Answers as WaitForMultipleObjectsEx does. Above 64 members, several threads call it at once.
  virtual DWORD WaitForMultiple(std::span<const HANDLE> handles, uint32_t timeout_ms);

  // The hook of a derived set whose wait also ends for window messages.
  virtual KivBasResult OnMessage() { return BAS_E_NOT_AVAILABLE; }

 private:
  class Level;

  void ResolveMembers(HANDLE* handles) const;
  KivBasResult WaitOnLevels(uint32_t timeout_ms, bool collect);

  KivBasPtrVector<KivBasWaitHandle> members_;
  KivBasVector<HANDLE> handles_;
  KivBasVector<bool> signalled_;
};
