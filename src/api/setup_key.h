#pragma once

#include "base/text/string_buffer.h"
#include "log/trace.h"

class KivBasRegKeyService;

// The record of the installed setup below HKEY_LOCAL_MACHINE, in the native view. All of its values are texts.
inline constexpr KivBasStringView kSetupKeyPath = L"SOFTWARE\\KIV\\Setup";
inline constexpr KivBasStringView kSetupValueDir = L"Dir";
inline constexpr KivBasStringView kSetupValueInstallBasePath = L"install_base_path";
// The install base that an install copies into before it records `install_base_path`. Only the worker reads it, so
// that an install that ends before the setup is recorded leaves the next run free to choose another base.
inline constexpr KivBasStringView kSetupValueCopyBasePath = L"copy_base_path";
inline constexpr KivBasStringView kSetupValueBeta = L"beta";
inline constexpr KivBasStringView kSetupValueExePath = L"Setup_exe_path";
inline constexpr KivBasStringView kSetupValueVersion = L"Version";
inline constexpr KivBasStringView kSetupBetaMark = L"1";

KivBasResult SetupReadInstalledValue(KivBasStringView name, KivBasStringBuffer text);

// Whether the installed setup is a beta. A key or value that cannot be read means no beta, with a debug trace; a view
// that cannot be chosen is a failure, traced as an error. The second form asks a registry service of its own.
KivBasResult SetupReadInstalledBeta(KivBasRegKeyService& registry, KivNamedLogger logger, bool& beta);
KivBasResult SetupReadInstalledBeta(KivNamedLogger logger, bool& beta);
