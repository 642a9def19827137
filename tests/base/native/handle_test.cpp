#include "base/native/handle.h"

#include "base/native/windows.h"
#include "tests/support/results.h"

// Close, Reset and the destructor share one rule: the handle is let go of, and only Close says how that went.
TEST(Handle, LetsGoOfAHandleThatCannotBeClosed) {
  const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(event);
  ASSERT_TRUE(SetHandleInformation(event, HANDLE_FLAG_PROTECT_FROM_CLOSE, HANDLE_FLAG_PROTECT_FROM_CLOSE));
  KivBasHandle handle(event);
  EXPECT_TRUE(Failed(handle.Close()));
  EXPECT_FALSE(handle.IsValid());

  handle.Reset(event);
  const HANDLE other = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  handle.Reset(other);
  EXPECT_EQ(handle.Get(), other);

  ASSERT_TRUE(SetHandleInformation(event, HANDLE_FLAG_PROTECT_FROM_CLOSE, 0));
  EXPECT_TRUE(CloseHandle(event));
}
