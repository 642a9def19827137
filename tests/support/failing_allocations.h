#pragma once

#include <gtest/gtest.h>

#include <cstddef>

#include "base/result.h"

// While it lives, this thread's allocations for strings, containers and `new (std::nothrow)` fail once `allowed` of
// them have been made. The standard library, and so GoogleTest, is not affected.
class FailingAllocations {
 public:
  explicit FailingAllocations(size_t allowed = 0);
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;
  ~FailingAllocations();

  // Counts one allocation and tells whether it fails.
  bool Refuse() { return ++attempts_ > allowed_; }
  size_t attempts() const { return attempts_; }

 private:
  size_t allowed_;
  size_t attempts_ = 0;
};

// Lets each allocation of `operation` fail in turn, calling `check` after every failure, until the operation succeeds.
template <typename Operation, typename Check>
void FailEachAllocation(Operation operation, Check check) {
  for (size_t allowed = 0;; ++allowed) {
    const KivBasResult result = [&] {
      const FailingAllocations failing(allowed);
      return operation();
    }();
    if (Succeeded(result)) {
      EXPECT_GT(allowed, 0u) << "the operation needed no memory";
      return;
    }
    SCOPED_TRACE(testing::Message() << "after " << allowed << " allocations");
    ASSERT_EQ(ToUnsigned(result), ToUnsigned(BAS_E_OUTOFMEMORY));
    check();
  }
}
