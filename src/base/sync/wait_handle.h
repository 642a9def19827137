#pragma once

#include "base/native/handle.h"
#include "base/result.h"
#include "base/sync/timeout.h"

// The base of everything that can be waited on. It is empty, owns one kernel handle, or is an alias that stands for
// another wait handle. Any number of threads may wait; the owner ends those waits before it closes or changes it.
class KivBasWaitHandle {
 public:
  KivBasWaitHandle() = default;
  KivBasWaitHandle(const KivBasWaitHandle&) = delete;
  KivBasWaitHandle& operator=(const KivBasWaitHandle&) = delete;
  virtual ~KivBasWaitHandle() = default;

  // Empties the object, also when its handle cannot be closed (base/native/handle.h); the target of an alias is never
  // closed.
  virtual KivBasResult Close();

  // BAS_OK, BAS_S_ABANDONED or BAS_W_TIMEOUT. An empty object answers BAS_OK at once.
  KivBasResult Wait(uint32_t timeout_ms = kInfinite) const;

  // Both let go of what was held before. The target must outlive the alias.
  void Attach(KivBasHandle handle);
  void SetAlias(const KivBasWaitHandle& target);

  bool IsEmpty() const { return !handle_ && !alias_; }

  // The handle that this very object owns, or INVALID_HANDLE_VALUE.
  HANDLE GetOrInvalid() const { return handle_.GetOrInvalid(); }

  // The object at the end of the chain of aliases.
  const KivBasWaitHandle& Resolve() const;

  // A duplicate with the same access that a child process inherits.
  KivBasResult DuplicateHandle(KivBasHandle& inheritable) const;

 protected:
  // Takes over the handle that a creating call made, or passes on its failure and keeps what it had.
  KivBasResult AttachCreated(NTSTATUS status, KivBasHandle& created);

  static constexpr OBJECT_ATTRIBUTES kUnnamed{.Attributes = OBJ_KERNEL_HANDLE};

 private:
  KivBasHandle handle_;
  const KivBasWaitHandle* alias_ = nullptr;
};
