#include "tests/support/scratch_key.h"

#include <gtest/gtest.h>

#include "base/native/ntdll_registry.h"

namespace {

HKEY Create(HKEY parent, const std::wstring& path, REGSAM view) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(parent, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key, nullptr), 0);
  return key;
}

}  // namespace

ScratchKey::ScratchKey(HKEY root, std::wstring path, REGSAM view)
    : path_(std::move(path)), view_(view), key_(Create(root, path_, view)) {}

ScratchKey::~ScratchKey() {
  RegDeleteTreeW(key_, nullptr);
  ZwDeleteKey(key_);
  RegCloseKey(key_);
}

void ScratchKey::Set(const std::wstring& subkey, const std::wstring& name, DWORD type, std::string_view bytes) const {
  // RegSetValueExW would mend a text that lacks its NUL.
  const HKEY key = Create(key_, subkey, view_);
  UNICODE_STRING counted;
  RtlInitUnicodeString(&counted, name.c_str());
  EXPECT_EQ(ZwSetValueKey(key, &counted, 0, type, bytes.data(), bytes.size()), STATUS_SUCCESS);
  RegCloseKey(key);
}

void ScratchKey::SetText(const std::wstring& subkey, const std::wstring& name, const std::wstring& text,
                         DWORD type) const {
  Set(subkey, name, type, {reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(wchar_t)});
}

bool ScratchKey::Has(const std::wstring& subkey) const {
  HKEY key = nullptr;
  if (RegOpenKeyExW(key_, subkey.c_str(), 0, KEY_READ | view_, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}
