#pragma once

#include <string>
#include <string_view>

// A new, empty folder below the temporary one, deleted with all that is in it when the object ends. Its helpers go
// through kernel32 and not through the code under test; when they fail, the running test fails. Only the final delete
// is the framework's own.
class ScratchFolder {
 public:
  ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();

  const std::wstring& path() const { return path_; }

  // Names are relative to the folder and may have several levels.
  std::wstring operator/(std::wstring_view name) const { return path_ + L'\\' + std::wstring(name); }

  // Both make missing parents and give the full path.
  std::wstring MakeFolder(std::wstring_view name) const;
  std::wstring Write(std::wstring_view name, std::string_view content = {}) const;

  std::string Read(std::wstring_view name) const;
  bool Has(std::wstring_view name) const;

 private:
  std::wstring path_;
};
