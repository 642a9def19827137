#pragma once

#include "base/text/string_buffer.h"

// The record of the installed setup below HKEY_LOCAL_MACHINE, in the native view. All of its values are texts.
inline constexpr KivBasStringView kSetupKeyPath = L"SOFTWARE\\KIV\\Setup";
inline constexpr KivBasStringView kSetupValueDir = L"Dir";
inline constexpr KivBasStringView kSetupValueInstallBasePath = L"install_base_path";
inline constexpr KivBasStringView kSetupValueBeta = L"beta";
inline constexpr KivBasStringView kSetupValueExePath = L"Setup_exe_path";
inline constexpr KivBasStringView kSetupValueVersion = L"Version";
inline constexpr KivBasStringView kSetupBetaMark = L"1";

KivBasResult SetupReadInstalledValue(KivBasStringView name, KivBasStringBuffer text);
// False also when no setup is installed.
bool SetupIsInstalledBeta();
