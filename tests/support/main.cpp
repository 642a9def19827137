#include <gtest/gtest.h>

#include <cstdio>

#include "system/startup/base_init.h"

int wmain(int count, wchar_t** arguments) {
  // What a test printed before it crashed or hung must not be lost in a buffer.
  setvbuf(stdout, nullptr, _IONBF, 0);
  testing::InitGoogleTest(&count, arguments);
  if (const KivBasResult result = BasFrameworkInit(); Failed(result)) {
    std::printf("base initialisation failed: 0x%08X\n", ToUnsigned(result));
    return 1;
  }
  return RUN_ALL_TESTS();
}
