#include "process/profile.h"

#include <vector>

#include "support/text.h"

namespace {

constexpr wchar_t kFolderPrefix[] = L"KivBrowser_";
constexpr wchar_t kLockSuffix[] = L".lock";
constexpr int kDeleteAttempts = 20;
constexpr DWORD kDeletePauseMs = 100;

struct FolderEntry {
  std::wstring name;
  DWORD attributes;
};

std::vector<FolderEntry> List(const std::wstring& pattern) {
  std::vector<FolderEntry> entries;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") entries.push_back({found.cFileName, found.dwFileAttributes});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return entries;
}

// A link is deleted itself; what it points to is never entered.
bool DeleteTree(const std::wstring& path, DWORD attributes) {
  const bool is_link = attributes & FILE_ATTRIBUTE_REPARSE_POINT;
  if (!is_link && (attributes & FILE_ATTRIBUTE_READONLY)) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return DeleteFileW(path.c_str());
  if (!is_link) {
    for (const FolderEntry& entry : List(path + L"\\*")) DeleteTree(path + L'\\' + entry.name, entry.attributes);
  }
  return RemoveDirectoryW(path.c_str());
}

// True when nothing is left.
bool DeleteProfile(const std::wstring& path) {
  const std::wstring long_path = path.starts_with(L"\\\\") ? path : L"\\\\?\\" + path;
  const DWORD attributes = GetFileAttributesW(long_path.c_str());
  return attributes == INVALID_FILE_ATTRIBUTES || DeleteTree(long_path, attributes);
}

// Null while another process holds it. The file goes when its holder does, however that ends.
UniqueHandle TakeLock(const std::wstring& profile) {
  return OwnFile(CreateFileW((profile + kLockSuffix).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                             FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

void DeleteAbandonedProfiles(const std::wstring& temp) {
  for (const FolderEntry& entry : List(temp + kFolderPrefix + L"*")) {
    if (!(entry.attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    if (const UniqueHandle lock = TakeLock(temp + entry.name)) DeleteProfile(temp + entry.name);
  }
}

}  // namespace

// The browser's helpers may keep files open for a moment after it has ended. What stays is deleted by the next start.
Profile::~Profile() {
  if (path_.empty()) return;
  for (int attempt = 1; !DeleteProfile(path_) && attempt < kDeleteAttempts; ++attempt) Sleep(kDeletePauseMs);
}

bool Profile::Create() {
  wchar_t temp[MAX_PATH + 1];
  const DWORD size = GetTempPathW(std::size(temp), temp);
  if (size == 0 || size >= std::size(temp)) return false;
  DeleteAbandonedProfiles(temp);

  const std::wstring path = std::wstring(temp) + kFolderPrefix + ToWide(RandomToken());
  lock_ = TakeLock(path);
  if (!lock_ || !CreateDirectoryW(path.c_str(), nullptr)) return false;
  path_ = path;
  return true;
}
