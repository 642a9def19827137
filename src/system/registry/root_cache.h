#pragma once

#include <array>
#include <atomic>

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
