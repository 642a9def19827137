#pragma once

#include "base/text/string_buffer.h"
#include "log/trace.h"

class KivBasRegKeyService;

// The record of the installed setup below HKEY_LOCAL_MACHINE, in the native view. All of its values are texts.
inline constexpr KivBasStringView kSetupKeyPath = L"SOFTWARE\\KIV\\Setup";
inline constexpr KivBasStringView kSetupValueDir = L"Dir";
inline constexpr KivBasStringView kSetupValueInstallBasePath = L"install_base_path";
// The install base that an install copies into until it has registered the setup. Only the worker, and a start that
// settles the setup's folder there, read it, so that an install that ends before the setup is registered leaves the
// next run free to choose another base.
inline constexpr KivBasStringView kSetupValueCopyBasePath = L"copy_base_path";
inline constexpr KivBasStringView kSetupValueBeta = L"beta";
inline constexpr KivBasStringView kSetupValueExePath = L"Setup_exe_path";
inline constexpr KivBasStringView kSetupValueVersion = L"Version";
inline constexpr KivBasStringView kSetupBetaMark = L"1";

// The values that an install writes last, `Version` after `Setup_exe_path`. Only where both are there is a setup
// installed: an install that ended before them leaves some of the others, and one of an earlier build may have left a
// `Version` alone.
inline constexpr KivBasStringView kSetupRegistrationEnd[] = {kSetupValueExePath, kSetupValueVersion};

// A value of the installed setup. Where none is installed, as above, every value reads as missing, with the failure
// of reading the first of those two that is.
KivBasResult SetupReadInstalledValue(KivBasStringView name, KivBasStringBuffer text);
// A value of the key as it is, installed setup or not: `copy_base_path`, which only an install that has not yet
// registered the setup leaves.
KivBasResult SetupReadSetupKeyValue(KivBasStringView name, KivBasStringBuffer text);

// Whether the installed setup is a beta. No installed setup, or a key or value that cannot be read, means no beta, with
// a debug trace; a view that cannot be chosen is a failure, traced as an error. The second form asks a registry service
// of its own.
KivBasResult SetupReadInstalledBeta(KivBasRegKeyService& registry, KivNamedLogger logger, bool& beta);
KivBasResult SetupReadInstalledBeta(KivNamedLogger logger, bool& beta);
