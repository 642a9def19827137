#pragma once

// Lets GoogleTest show our strings and views as text.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "base/text/string.h"

inline std::wstring ToStd(KivBasStringView text) { return {text.begin(), text.end()}; }
inline std::string ToStd(KivBasStringViewA text) { return {text.begin(), text.end()}; }

inline void PrintTo(KivBasStringView text, std::ostream* out) { *out << testing::PrintToString(ToStd(text)); }
inline void PrintTo(KivBasStringViewA text, std::ostream* out) { *out << testing::PrintToString(ToStd(text)); }
inline void PrintTo(const KivBasString& text, std::ostream* out) { PrintTo(text.View(), out); }
inline void PrintTo(const KivBasStringA& text, std::ostream* out) { PrintTo(text.View(), out); }
