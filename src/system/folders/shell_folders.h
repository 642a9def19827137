#pragma once

// The folders that the shell keeps in the registry, read without the shell. `profile` is the user's profile folder and
// may be empty.

#include "system/registry/key.h"

inline constexpr KivBasStringView kKivBasAppDataValue = L"AppData";
inline constexpr KivBasStringView kKivBasLocalAppDataValue = L"Local AppData";

// Below HKEY_LOCAL_MACHINE, in a hive that is there from the system's start: our own copy of the folders.
inline constexpr KivBasStringView kKivBasSystemValuesKey = L"SYSTEM\\CurrentControlSet\\Services\\Kiv\\SystemValues";

// Looks below `user_key`, then below HKEY_LOCAL_MACHINE, then at the folder's description. An empty value leaves
// `folder` as it was.
KivBasResult KivBasReadShellFolder(KivBasRegKey& user_key, KivBasStringView profile, KivBasStringView name,
                                   KivBasRegOptions options, KivBasString& folder);
// A folder of the machine, such as the common application data, from the machine's own values alone: its value below
// HKEY_LOCAL_MACHINE, where it may refer to %ProgramData%, %ALLUSERSPROFILE% and %PUBLIC% as the machine's profile
// list names them, and to %SystemDrive%, the drive of the system folder. Neither the user's values nor the environment,
// which the user may set, have a say in it: a reference to anything else gives BAS_E_NOT_FOUND.
KivBasResult KivBasReadMachineShellFolder(KivBasStringView name, KivBasString& folder);
KivBasResult KivBasReadCurrentUserShellFolder(KivBasStringView profile, KivBasStringView name, KivBasRegOptions options,
                                              KivBasString& folder);

// The usual place of one of the two application data folders below `base`; BAS_E_KEY_NOT_FOUND for any other name.
KivBasResult KivBasResolveFolderDescription(KivBasStringView base, KivBasStringView name, KivBasString& folder);
KivBasResult KivBasReadFolderDescriptionPath(KivBasStringView base, KivBasStringView guid, KivBasString& folder);
