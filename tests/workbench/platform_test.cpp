#include <gtest/gtest.h>

#include "base/native/windows.h"

TEST(Platform, TestsRunUnderWow64) {
  BOOL wow64 = FALSE;
  ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
  EXPECT_TRUE(wow64);
}

// The exit of this program is part of the test: OpenSSL must leave nothing behind that points into the unloaded DLL.
TEST(Platform, ADllWithOpenSslAndCurlUnloadsAndLoadsAgain) {
  for (int round = 0; round < 2; ++round) {
    HMODULE module = LoadLibraryW(L"tls_user.dll");
    ASSERT_NE(module, nullptr);
    auto* use_libraries = reinterpret_cast<bool (*)()>(reinterpret_cast<void*>(GetProcAddress(module, "UseLibraries")));
    EXPECT_TRUE(use_libraries());
    ASSERT_TRUE(FreeLibrary(module));
    EXPECT_EQ(GetModuleHandleW(L"tls_user.dll"), nullptr);
  }
}
