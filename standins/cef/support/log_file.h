#pragma once

#include <string>
#include <string_view>

// Appends lines with the time to a file, which is made with the first of them. Failures are ignored. Any thread.
class LogFile {
 public:
  // An empty path writes nothing.
  explicit LogFile(std::wstring_view path) : path_(path) {}

  void Write(std::string_view line) const;

 private:
  std::wstring path_;
};
