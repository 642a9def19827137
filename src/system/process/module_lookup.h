#pragma once

// The modules of this process. Lookups take the loader lock, so callers hold no lock that a library's start-up needs.

#include "base/enum_flags.h"
#include "base/native/windows.h"
#include "base/text/string.h"
#include "base/text/text_buffer.h"

struct KivBasModuleLookupResult {
  HMODULE base = nullptr;
  KivBasString base_name;
  KivBasString full_path;
};

enum class KivBasModuleNames : uint32_t { kNone = 0, kBaseName = 1, kFullPath = 2, kBoth = 3 };
KIV_ENUM_FLAGS(KivBasModuleNames);

// The program or library into which this code is linked.
HMODULE KivBasOwnModule();

// An address inside the calling function, for the lookups by address.
const void* KivBasCaptureCallerFrame();

// These give BAS_E_INVALID_DATA when no module contains the address.
KivBasResult KivBasFindLoadedModule(const void* address, KivBasModuleNames names, KivBasModuleLookupResult& module);
KivBasResult KivBasGetModuleBaseByAddress(const void* address, HMODULE& base);
KivBasResult KivBasGetModulePathByAddress(const void* address, KivBasString& path);

// Path and folder of the caller's module, which is KivBasOwnModule, since every deliverable has its own framework.
KivBasResult KivBasGetCallerModulePath(KivBasString& path);
KivBasResult KivBasGetCallerModuleDirectory(KivBasString& directory);

// These give BAS_E_INVALIDARG when no module has that base.
KivBasResult KivBasGetModulePath(HMODULE base, KivBasString& path);
KivBasResult KivBasGetModuleDirectory(HMODULE base, KivBasString& directory);
KivBasResult KivBasGetModulePathToText(HMODULE base, KivBasTextBuffer& path, size_t* needed = nullptr);
KivBasResult KivBasGetModuleDirectoryToText(HMODULE base, KivBasTextBuffer& directory, size_t* needed = nullptr);
