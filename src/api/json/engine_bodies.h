#pragma once

// The engine's answers, and the data of its parameters and commands. api/json/text.h has the rules for all bodies.

#include "api/json/text.h"

// The first requirement that the machine does not meet.
enum class KivSetupCheckResult : uint32_t { kOk, kOperatingSystem, kMemory, kDiskSpace, kAlreadyRunning };

// "setup_ui_files_dirs"
KivBasResult SetupJsonBuildUiFilesDirs(KivBasStringView ui_dll_dir, KivBasStringView chromium_dll_dir,
                                       KivBasVariant& body);
KivBasResult SetupJsonWriteUiFilesDirs(KivBasStringView ui_dll_dir, KivBasStringView chromium_dll_dir,
                                       KivBasStringBuffer json);
KivBasResult SetupJsonReadUiFilesDirs(KivBasStringView json, KivBasStringBuffer ui_dll_dir,
                                      KivBasStringBuffer chromium_dll_dir);

// "install_base_path", as an answer and as a parameter of the engine and of the products.
KivBasResult SetupJsonBuildInstallBaseDir(KivBasStringView dir, KivBasVariant& body);
KivBasResult SetupJsonWriteInstallBaseDir(KivBasStringView dir, KivBasStringBuffer json);
KivBasResult SetupJsonReadInstallBaseDir(KivBasStringView json, KivBasStringBuffer dir);

// "initial_environment_check"
KivBasResult SetupJsonBuildCheckResult(KivSetupCheckResult result, KivBasVariant& body);
KivBasResult SetupJsonReadCheckResult(KivBasStringView json, KivSetupCheckResult& result);

// "computer_name", "setup_info", "products_info" and "legal_doc_dir"
KivBasResult SetupJsonBuildComputerName(KivBasStringView name, KivBasVariant& body);
KivBasResult SetupJsonBuildBeta(bool beta, KivBasVariant& body);
KivBasResult SetupJsonBuildProductsInfo(const KivBasStringMap<bool>& installed, KivBasVariant& body);
KivBasResult SetupJsonBuildLegalDocDir(KivBasStringView dir, KivBasVariant& body);

// "products", the one answer without a "data_version".
KivBasResult SetupJsonBuildProductNames(const KivBasStringVector& names, KivBasVariant& body);

// "prepare"
KivBasResult SetupJsonWriteCommandLine(KivBasStringView command_line, KivBasStringBuffer json);
KivBasResult SetupJsonReadCommandLine(KivBasStringView json, KivBasStringBuffer command_line);

// "prepare_setup". The names that were read before a failure stay in the list.
KivBasResult SetupJsonBuildProducts(const KivBasStringVector& names, KivBasVariant& body);
KivBasResult SetupJsonReadProducts(KivBasStringView json, KivBasStringVector& names);

// "package"
KivBasResult SetupJsonBuildBase64Data(KivBasStringView data, KivBasVariant& body);
KivBasResult SetupJsonReadBase64Data(KivBasStringView json, KivBasStringBuffer data);

// "system_restart"
KivBasResult SetupJsonReadRestartParams(KivBasStringView json, bool& close_apps, int32_t& timeout);
