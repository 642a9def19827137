#include "ui/resources/package_password.h"

#include "settings.h"

namespace {

constexpr size_t kLength = sizeof(KivUiPackagePassword) - 1;
static_assert(sizeof kSettingHtmlPackagePassword == kLength + 1, "KIV_HTML_PACKAGE_PASSWORD must have 15 characters");

// The program holds two tables in place of the text. That keeps it from a casual look and from nothing else.
constexpr char kMask[] = "\x5A\x13\x6E\x27\x71\x0C\x48\x35\x62\x1F\x7B\x04\x59\x2E\x43";
constexpr KivUiPackagePassword kMasked = [] {
  KivUiPackagePassword masked{};
  for (size_t i = 0; i < kLength; ++i) masked[i] = kSettingHtmlPackagePassword[i] ^ kMask[i];
  return masked;
}();

}  // namespace

KivUiPackagePassword KivUiBuildPackagePassword() {
  const volatile char* mask = kMask;  // Or the compiler would do the work and store the text after all.
  KivUiPackagePassword password = kMasked;
  for (size_t i = 0; i < kLength; ++i) password[i] ^= mask[i];
  return password;
}
