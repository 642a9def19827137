#pragma once

#include <cstdint>

#include "base/native/windows.h"
#include "base/result.h"
#include "base/text/string_view.h"

// The attribute word of a file or directory: the system's FILE_ATTRIBUTE_* bits, or unset.
struct KivBasFileBasicInfo {
  static constexpr uint64_t kUnset = ~uint64_t{0};

  // Whatever is read from the file system, unless it is 0, also carries FILE_ATTRIBUTE_NORMAL.
  static constexpr KivBasFileBasicInfo FromNative(uint32_t bits) {
    return {bits == 0 ? 0 : bits | FILE_ATTRIBUTE_NORMAL};
  }

  constexpr bool Has(uint32_t bits) const { return attributes != kUnset && (attributes & bits) == bits; }
  constexpr bool IsDirectory() const { return Has(FILE_ATTRIBUTE_DIRECTORY); }
  constexpr bool IsReparsePoint() const { return Has(FILE_ATTRIBUTE_REPARSE_POINT); }
  constexpr void AddHidden() { attributes = (attributes == kUnset ? 0 : attributes) | FILE_ATTRIBUTE_HIDDEN; }

  uint64_t attributes = kUnset;
};

// FILETIME values.
struct KivBasFileTimes {
  uint64_t creation = 0;
  uint64_t last_write = 0;
  uint64_t last_access = 0;
  uint64_t change = 0;
};

// Both look at a link itself, not at its target.
KivBasResult KivBasGetFileAttributes(KivBasStringView path, KivBasFileBasicInfo& info);
KivBasResult KivBasSetFileBasicInfo(KivBasStringView path, KivBasFileBasicInfo info);

// BAS_OK, or BAS_E_FILE_NOT_FOUND when the path is missing or a directory, or the failure of the query.
KivBasResult KivBasFileExists(KivBasStringView path);

// BAS_OK, or BAS_E_PATH_NOT_FOUND when the path is missing or a file, or the failure of the query.
KivBasResult KivBasDirectoryExists(KivBasStringView path);

KivBasResult KivBasGetFileInfo(KivBasStringView path, KivBasFileTimes& times);
KivBasResult BasQueryFileTimes(HANDLE file, KivBasFileTimes& times);
