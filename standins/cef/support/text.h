#pragma once

#include <string>
#include <string_view>

#include "cef/string.h"

inline std::wstring_view ViewOf(const CefString& text) { return {text.data(), text.size()}; }

std::string ToUtf8(const CefString& text);
std::wstring ToWide(std::string_view utf8);
std::string ToLowerAscii(std::string_view text);

std::string EncodeBase64(std::string_view bytes);
// Characters outside the alphabet are skipped.
std::string DecodeBase64(std::string_view text);

// 32 hexadecimal digits that nobody can guess.
std::string RandomToken();

// The form in which a Windows command line carries the text as one word.
std::wstring QuoteArgument(std::wstring_view text);
