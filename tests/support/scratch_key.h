#pragma once

#include <string>
#include <string_view>

#include "base/native/windows.h"

// A registry key that is made anew and deleted with all below it when the object ends. It works through advapi32 and
// not through the code under test; when a call fails, the running test fails.
class ScratchKey {
 public:
  // `view` is 0, KEY_WOW64_32KEY or KEY_WOW64_64KEY.
  ScratchKey(HKEY root, std::wstring path, REGSAM view = 0);
  ScratchKey(const ScratchKey&) = delete;
  ScratchKey& operator=(const ScratchKey&) = delete;
  ~ScratchKey();

  const std::wstring& path() const { return path_; }
  HKEY handle() const { return key_; }

  // `subkey` may be empty or have several levels, and is made when it is missing.
  void Set(const std::wstring& subkey, const std::wstring& name, DWORD type, std::string_view bytes) const;
  void SetText(const std::wstring& subkey, const std::wstring& name, const std::wstring& text,
               DWORD type = REG_SZ) const;
  bool Has(const std::wstring& subkey) const;

 private:
  std::wstring path_;
  REGSAM view_;
  HKEY key_ = nullptr;
};
