#pragma once

#include "base/text/string_view.h"

inline constexpr KivBasStringView kWorkerFileName = L"kivsetupwrkx.exe";

// The options with which the engine starts the worker: its pipe's name, and the folder of the dump tools.
inline constexpr KivBasStringView kWorkerPipeOption = L"pipe";
inline constexpr KivBasStringView kWorkerCrashDirOption = L"crash_dir";

// The options with which the worker starts the clean-up.
inline constexpr KivBasStringView kWorkerProcessIdOption = L"pid";
inline constexpr KivBasStringView kWorkerFoldersOption = L"cleanDirs";
inline constexpr KivBasStringView kWorkerRestartOption = L"restart";
inline constexpr KivBasStringView kWorkerTimeoutOption = L"timeout";
inline constexpr KivBasStringView kWorkerCloseApplicationsOption = L"closeapps";
inline constexpr KivBasStringView kWorkerFolderSeparator = L"|";
