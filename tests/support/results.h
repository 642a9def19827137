#pragma once

#include <gtest/gtest.h>

#include <iomanip>
#include <ostream>

#include "base/result.h"

inline void PrintTo(KivBasResult result, std::ostream* out) {
  *out << "0x" << std::hex << std::uppercase << std::setfill('0') << std::setw(8) << ToUnsigned(result) << std::dec;
}

// Plain success: an information code does not pass.
#define EXPECT_OK(...) EXPECT_EQ((__VA_ARGS__), BAS_OK)
#define ASSERT_OK(...) ASSERT_EQ((__VA_ARGS__), BAS_OK)
