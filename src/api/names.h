#pragma once

// The names by which the page, the bootstrap, the engine and the product modules speak to one another.

#include "base/text/string_view.h"

// The engine's GetInfo.
inline constexpr KivBasStringView kInfoProducts = L"products";
inline constexpr KivBasStringView kInfoComputerName = L"computer_name";
inline constexpr KivBasStringView kInfoSetupInfo = L"setup_info";
inline constexpr KivBasStringView kInfoSetupUiFilesDirs = L"setup_ui_files_dirs";
inline constexpr KivBasStringView kInfoInstallBasePath = L"install_base_path";
inline constexpr KivBasStringView kInfoInitialEnvironmentCheck = L"initial_environment_check";
inline constexpr KivBasStringView kInfoProductsInfo = L"products_info";
inline constexpr KivBasStringView kInfoLegalDocDir = L"legal_doc_dir";

// A product's GetInfo.
inline constexpr KivBasStringView kInfoMode = L"mode";
inline constexpr KivBasStringView kInfoComponentList = L"component_list";

// A product's QueryInfo.
inline constexpr KivBasStringView kQueryApiInfo = L"api_info";
inline constexpr KivBasStringView kQueryProductInfo = L"product_info";
inline constexpr KivBasStringView kQueryRequiredProducts = L"required_products";
inline constexpr KivBasStringView kQueryHttpHeader = L"http_header";

// The engine's SetParam. It passes the path on to every product.
inline constexpr KivBasStringView kParamOffline = L"offline";
inline constexpr KivBasStringView kParamInstallBasePath = L"install_base_path";

// A product's SetParam.
inline constexpr KivBasStringView kParamSetupFilesPath = L"setup_files_path";
inline constexpr KivBasStringView kParamHttpHeader = L"http_header";
inline constexpr KivBasStringView kParamProductCleanup = L"product_cleanup";

// The engine's RunCommand. Products take the first two as well.
inline constexpr KivBasStringView kCommandExecute = L"execute";
inline constexpr KivBasStringView kCommandCancel = L"cancel";
inline constexpr KivBasStringView kCommandPrepare = L"prepare";
inline constexpr KivBasStringView kCommandPrepareUi = L"prepare_ui";
inline constexpr KivBasStringView kCommandPrepareSetup = L"prepare_setup";
inline constexpr KivBasStringView kCommandSelfUpdate = L"self_update";
inline constexpr KivBasStringView kCommandPackage = L"package";
inline constexpr KivBasStringView kCommandSystemRestart = L"system_restart";
inline constexpr KivBasStringView kCommandFinalize = L"finalize";

// A product's RunCommand.
inline constexpr KivBasStringView kCommandMode = L"mode";
inline constexpr KivBasStringView kCommandProperties = L"properties";

// The engine's events, whose source is empty.
inline constexpr KivBasStringView kEventPrepareStarted = L"prepare_started";
inline constexpr KivBasStringView kEventPrepareFinished = L"prepare_finished";
inline constexpr KivBasStringView kEventPrepareUiStarted = L"prepare_ui_started";
inline constexpr KivBasStringView kEventPrepareUiFinished = L"prepare_ui_finished";
inline constexpr KivBasStringView kEventPrepareSetupStarted = L"prepare_setup_started";
inline constexpr KivBasStringView kEventPrepareSetupFinished = L"prepare_setup_finished";
inline constexpr KivBasStringView kEventSelfUpdateStarted = L"self_update_started";
inline constexpr KivBasStringView kEventSelfUpdateFinished = L"self_update_finished";
inline constexpr KivBasStringView kEventPackageStarted = L"package_started";
inline constexpr KivBasStringView kEventPackageFinished = L"package_finished";
inline constexpr KivBasStringView kEventPackageDownloadStarted = L"package_download_started";
inline constexpr KivBasStringView kEventPackageDownloadFinished = L"package_download_finished";
inline constexpr KivBasStringView kEventPackageExecuteStarted = L"package_execute_started";
inline constexpr KivBasStringView kEventPackageExecuteFinished = L"package_execute_finished";
inline constexpr KivBasStringView kEventExecStarted = L"exec_started";
inline constexpr KivBasStringView kEventExecFinished = L"exec_finished";
inline constexpr KivBasStringView kEventSystemRestartStarted = L"system_restart_started";
inline constexpr KivBasStringView kEventSystemRestartFinished = L"system_restart_finished";
inline constexpr KivBasStringView kEventFinalizeStarted = L"finalize_started";
inline constexpr KivBasStringView kEventFinalizeFinished = L"finalize_finished";
inline constexpr KivBasStringView kEventDownloadProgress = L"download_progress";
inline constexpr KivBasStringView kEventCancel = L"cancel";

// A product's events, whose source is its name.
inline constexpr KivBasStringView kEventExecProdFinished = L"exec_prod_finished";
inline constexpr KivBasStringView kEventProductCleanupFinished = L"product_cleanup_finished";

// The endpoints at the two ends of the pipe.
inline constexpr KivBasStringView kEngineEndpoint = L"setup";
inline constexpr KivBasStringView kWorkerEndpoint = L"worker";
