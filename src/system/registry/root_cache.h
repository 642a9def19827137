#pragma once

#include <array>
#include <atomic>

#include "base/native/handle.h"
#include "base/native/ntdll.h"

// Opens the native keys behind HKEY_LOCAL_MACHINE and its siblings on first use, and owns those handles. Any thread may
// use it.
class KivBasRegRootCache {
 public:
  KivBasRegRootCache() = default;
  KivBasRegRootCache(const KivBasRegRootCache&) = delete;
  KivBasRegRootCache& operator=(const KivBasRegRootCache&) = delete;
  ~KivBasRegRootCache();

  static bool IsPredefined(HANDLE root);

  // Replaces a predefined value by its handle. Any other value but null is an open key already, and stays.
  KivBasResult GetRootHandle(HANDLE& root);

 private:
  static constexpr size_t kRootCount = 9;

  std::array<std::atomic<HANDLE>, kRootCount> handles_{};
};

// A key that stands for a root of the Win32 layer (the texts of the performance data) answers an open or a create with
// a value that is no handle. That value is forgotten here, so that it is neither used nor closed, and the answer
// becomes STATUS_NOT_SUPPORTED. Any other answer is passed on.
NTSTATUS KivBasRegRefusePredefinedKey(NTSTATUS status, KivBasHandle& key);
