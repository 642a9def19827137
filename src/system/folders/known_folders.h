#pragma once

#include <cstdint>

#include "base/result.h"
#include "base/text/string_buffer.h"

// Where a folder has three forms, the plain one is that of this process's own view. The native ones of Program Files
// and Common Files exist only on 64-bit Windows.
enum class KivBasFolderId : uint32_t {
  kUserProfile = 0,
  kDesktop = 1,
  kAppData = 2,
  kProcessSystem = 3,
  kSystem32Bit = 4,
  kSystemNative = 5,
  kWindows = 6,
  kProgramFiles = 7,
  kProgramFiles32 = 8,
  kProgramFilesNative = 9,
  kCommonFiles = 10,
  kCommonFiles32 = 11,
  kCommonFilesNative = 12,
  kCommonStartup = 13,
  kStartup = 14,
  kPersonal = 15,
  kCommonDocuments = 16,
  kReserved = 17,
  kSystemDrive = 18,
  kSystemPartition = 19,
  kCommonAppData = 20,
  kLocalAppData = 21,
};

// The deliverable's table of known folders, found without the shell. Any thread may use it once InitOnce has returned.
class KivBasKnownFolders {
 public:
  // The first call fills the table. A folder that cannot be found stays missing and is no failure.
  static KivBasResult InitOnce();
  // Tries again for the shell folders that are still missing, and answers for the last of them.
  static KivBasResult InitUserFolders();
  // `path` stays valid for the life of the module. BAS_E_PATH_NOT_FOUND when the folder is missing.
  static KivBasResult Lookup(KivBasFolderId id, KivBasStringView& path);
};

KivBasResult KivBasGetKnownFolder(KivBasFolderId id, KivBasStringBuffer path);
