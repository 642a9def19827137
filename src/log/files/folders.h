#pragma once

#include "base/text/string.h"

enum class KivLogFolderKind : int32_t { kCommon = 11, kRoaming = 12, kLocal = 13 };

struct KivLogFolderOptions {
  // These two let sandboxed processes write there.
  bool allow_restricted_code = false;
  bool low_integrity = false;
  bool roaming = false;
  bool ignore_security_failure = false;
};

// <application data>\Kiv\<sub_name>\<leaf>, where the sub-name may be empty. An empty SID means the current user.
KivBasResult LogBuildFolderPath(KivLogFolderKind kind, KivBasStringView sub_name, KivBasStringView user_sid,
                                KivBasStringView leaf, KivBasString& path);

// Makes sure of the folder <application data>\Kiv\<sub_name>\setup1 and its security.
KivBasResult LogCreateFolder(KivBasStringView sub_name, KivLogFolderOptions options, KivBasStringView user_sid,
                             KivBasString& path);
KivBasResult LogSetFolderSecurity(KivBasStringView path, KivLogFolderOptions options);

// <local application data>\Kiv\log\setup1, which is created.
KivBasResult LogGetUserLogFolder(KivBasString& path);

// Where configuration files lie: <common application data>\Kiv\log\setup1 if it exists, else this module's folder.
KivBasResult LogGetPrivlogSearchFolder(KivBasString& path);

// Creates a folder for log files with its parents, unless it is there or a refused link is in the way.
KivBasResult LogEnsureFolder(KivBasStringView path);
