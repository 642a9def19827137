#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <atomic>

#include "base/native/handle.h"
#include "system/files/delete.h"

namespace {

std::wstring LongForm(const std::wstring& path) { return L"\\\\?\\" + path; }

KivBasHandle Open(const std::wstring& path, DWORD access, DWORD disposition) {
  KivBasHandle file(CreateFileW(LongForm(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, disposition, 0, nullptr));
  EXPECT_TRUE(file.IsValid()) << path << ": error " << GetLastError();
  return file;
}

}  // namespace

ScratchFolder::ScratchFolder() {
  static std::atomic<int> count;
  wchar_t temporary[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, temporary);
  const std::wstring stem = temporary + (L"scratch-" + std::to_wstring(GetCurrentProcessId())) + L'-';
  do {
    path_ = stem + std::to_wstring(++count);
    if (CreateDirectoryW(path_.c_str(), nullptr)) return;
  } while (GetLastError() == ERROR_ALREADY_EXISTS);
  ADD_FAILURE() << path_ << ": error " << GetLastError();
}

ScratchFolder::~ScratchFolder() {
  (void)KivBasDeleteDirectoryTree(path_, KivBasRecursive::kYes, KivBasDeleteFlags::kClearAttributes);
}

std::wstring ScratchFolder::MakeFolder(std::wstring_view name) const {
  if (const size_t separator = name.rfind(L'\\'); separator != name.npos) MakeFolder(name.substr(0, separator));
  std::wstring path = *this / name;
  EXPECT_TRUE(CreateDirectoryW(LongForm(path).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) << path;
  return path;
}

std::wstring ScratchFolder::Write(std::wstring_view name, std::string_view content) const {
  if (const size_t separator = name.rfind(L'\\'); separator != name.npos) MakeFolder(name.substr(0, separator));
  std::wstring path = *this / name;
  const KivBasHandle file = Open(path, GENERIC_WRITE, CREATE_ALWAYS);
  DWORD done = 0;
  EXPECT_TRUE(content.empty() || WriteFile(file.Get(), content.data(), content.size(), &done, nullptr)) << path;
  return path;
}

std::string ScratchFolder::Read(std::wstring_view name) const {
  const KivBasHandle file = Open(*this / name, GENERIC_READ, OPEN_EXISTING);
  if (!file) return {};
  std::string content(GetFileSize(file.Get(), nullptr), '\0');
  DWORD done = 0;
  EXPECT_TRUE(ReadFile(file.Get(), content.data(), content.size(), &done, nullptr));
  content.resize(done);
  return content;
}

bool ScratchFolder::Has(std::wstring_view name) const {
  return GetFileAttributesW(LongForm(*this / name).c_str()) != INVALID_FILE_ATTRIBUTES;
}
