#include "log/library_search_warning.h"

#include "tests/support/trace_recorder.h"

namespace {

// Under Wine the restriction always succeeds, so its refusal is given here.
TEST(LibrarySearchWarning, WarnsOnceWithTheCodeOnlyWhenTheSearchStayedOpen) {
  TraceRecorder refused;
  LogWarnIfLibrarySearchOpen(refused.logger(), BAS_E_NOT_AVAILABLE);
  ASSERT_EQ(refused.At(KivLogLevel::kWarn).size(), 1u);
  EXPECT_TRUE(refused.Has(KivLogLevel::kWarn, TraceRecorder::Code(BAS_E_NOT_AVAILABLE)))
      << refused.At(KivLogLevel::kWarn)[0];

  TraceRecorder restricted;
  LogWarnIfLibrarySearchOpen(restricted.logger(), BAS_OK);
  EXPECT_EQ(restricted.Size(), 0u);
}

}  // namespace
