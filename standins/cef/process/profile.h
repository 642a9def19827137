#pragma once

#include <string>

#include "support/win32.h"

// A fresh folder for the browser's data in the temporary directory, deleted with this object. Beside it lies a lock
// file that is held meanwhile, by which the folders of a host that was killed are told from those in use.
class Profile {
 public:
  Profile() = default;
  Profile(const Profile&) = delete;
  Profile& operator=(const Profile&) = delete;
  ~Profile();

  // Also deletes the profiles that nobody holds.
  bool Create();

  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
  UniqueHandle lock_;
};
