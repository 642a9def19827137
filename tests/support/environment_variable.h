#pragma once

#include <optional>
#include <string>

#include "base/native/windows.h"

// Gives a variable of this process a value, or none for null, and puts the old one back when it ends.
class EnvironmentVariable {
 public:
  EnvironmentVariable(const wchar_t* name, const wchar_t* value) : name_(name) {
    if (const DWORD capacity = GetEnvironmentVariableW(name, nullptr, 0); capacity != 0) {
      previous_.emplace(capacity, L'\0');
      GetEnvironmentVariableW(name, previous_->data(), capacity);
    }
    Set(value);
  }
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;
  ~EnvironmentVariable() { Set(previous_ ? previous_->c_str() : nullptr); }

  void Set(const wchar_t* value) { SetEnvironmentVariableW(name_.c_str(), value); }

 private:
  std::wstring name_;
  std::optional<std::wstring> previous_;
};
