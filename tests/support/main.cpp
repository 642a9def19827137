#include <gtest/gtest.h>

#include <cstdio>

int wmain(int count, wchar_t** arguments) {
  // What a test printed before it crashed or hung must not be lost in a buffer.
  setvbuf(stdout, nullptr, _IONBF, 0);
  testing::InitGoogleTest(&count, arguments);
  return RUN_ALL_TESTS();
}
