#include "support/text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "support/win32.h"

#include <ntsecapi.h>

namespace {

constexpr std::string_view kBase64Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t kNoDigit = -1;
constexpr auto kBase64Values = [] {
  std::array<int8_t, 256> values{};
  values.fill(kNoDigit);
  for (size_t i = 0; i < kBase64Digits.size(); ++i)
    values[static_cast<uint8_t>(kBase64Digits[i])] = static_cast<int8_t>(i);
  return values;
}();

}  // namespace

std::string ToUtf8(const CefString& text) {
  const int size = static_cast<int>(text.size());
  std::string utf8(WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr);
  return utf8;
}

std::wstring ToWide(std::string_view utf8) {
  const int size = static_cast<int>(utf8.size());
  std::wstring text(utf8.size(), L'\0');
  text.resize(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text.data(), size));
  return text;
}

std::string ToLowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::string EncodeBase64(std::string_view bytes) {
  std::string text((bytes.size() + 2) / 3 * 4, '=');
  char* out = text.data();
  uint32_t pending = 0;
  int bits = 0;
  for (const char byte : bytes) {
    pending = pending << 8 | static_cast<uint8_t>(byte);
    for (bits += 8; bits >= 6; bits -= 6) *out++ = kBase64Digits[pending >> (bits - 6) & 0x3F];
  }
  if (bits > 0) *out = kBase64Digits[pending << (6 - bits) & 0x3F];
  return text;
}

std::string DecodeBase64(std::string_view text) {
  std::string bytes(text.size() / 4 * 3 + 2, '\0');
  size_t size = 0;
  uint32_t pending = 0;
  int bits = 0;
  for (const char digit : text) {
    const int8_t value = kBase64Values[static_cast<uint8_t>(digit)];
    if (value == kNoDigit) continue;
    pending = pending << 6 | static_cast<uint8_t>(value);
    bits += 6;
    if (bits < 8) continue;
    bits -= 8;
    bytes[size++] = static_cast<char>(pending >> bits);
  }
  bytes.resize(size);
  return bytes;
}

std::string RandomToken() {
  constexpr std::string_view kHexDigits = "0123456789abcdef";
  std::string token(32, '\0');
  if (!RtlGenRandom(token.data(), token.size())) std::abort();  // A guessable token would open local files to any page.
  for (char& c : token) c = kHexDigits[static_cast<uint8_t>(c) % kHexDigits.size()];
  return token;
}

std::wstring QuoteArgument(std::wstring_view text) {
  if (!text.empty() && text.find_first_of(L" \t\n\"") == std::wstring_view::npos) return std::wstring(text);
  std::wstring quoted = L"\"";
  size_t backslashes = 0;  // They are special only in front of a quote, where each must be doubled.
  for (const wchar_t c : text) {
    if (c == L'"') quoted.append(backslashes + 1, L'\\');
    backslashes = c == L'\\' ? backslashes + 1 : 0;
    quoted += c;
  }
  return quoted.append(backslashes, L'\\') + L'"';
}
