#pragma once

#include <utility>

#include "base/native/ntdll.h"

// Owns one kernel handle and closes it. Null and INVALID_HANDLE_VALUE both mean none. It has no lock of its own.
class KivBasHandle {
 public:
  constexpr KivBasHandle() = default;
  explicit KivBasHandle(HANDLE handle) : handle_(handle) {}
  KivBasHandle(KivBasHandle&& other) noexcept : handle_(other.Detach()) {}
  KivBasHandle& operator=(KivBasHandle&& other) noexcept {
    Reset(other.Detach());
    return *this;
  }
  ~KivBasHandle() { Reset(); }

  bool IsValid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  explicit operator bool() const { return IsValid(); }

  HANDLE Get() const { return IsValid() ? handle_ : nullptr; }
  HANDLE GetOrInvalid() const { return IsValid() ? handle_ : INVALID_HANDLE_VALUE; }

  // Closes what is held and gives the place for a system call to store a new handle.
  HANDLE* Receive() {
    Reset();
    return &handle_;
  }

  [[nodiscard]] HANDLE Detach() { return std::exchange(handle_, nullptr); }

  void Reset(HANDLE handle = nullptr) {
    (void)Close();
    handle_ = handle;
  }

  // Lets go of the handle whatever the system answers, and passes that answer on. A handle that cannot be closed is
  // not open, or is protected from closing, and trying again would not change either.
  KivBasResult Close() {
    const HANDLE handle = std::exchange(handle_, nullptr);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE ? NtResult(ZwClose(handle)) : BAS_OK;
  }

 private:
  HANDLE handle_ = nullptr;
};
