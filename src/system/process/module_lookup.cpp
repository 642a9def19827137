#include "system/process/module_lookup.h"

#include "base/native/counted_string.h"
#include "base/object/scope_guard.h"
#include "base/paths/path_parts.h"
#include "base/text/text_buffer.h"
#include "system/devices/dos_path_mapper.h"
#include "system/devices/path_forms.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

// Gives what `use` answers for the first module that matches, or `missing`.
template <typename Matches, typename Use>
KivBasResult WithLoadedModule(Matches matches, Use use, KivBasResult missing) {
  PEB* const peb = BasCurrentPeb();
  RtlEnterCriticalSection(peb->LoaderLock);
  const KivBasScopeGuard unlock([peb] { return RtlLeaveCriticalSection(peb->LoaderLock); });

  const LIST_ENTRY* const head = &peb->Ldr->InLoadOrderModuleList;
  for (const LIST_ENTRY* link = head->Flink; link != head; link = link->Flink) {
    const auto& entry = *reinterpret_cast<const LDR_DATA_TABLE_ENTRY*>(link);
    if (matches(entry)) return use(entry);
  }
  return missing;
}

KivBasResult AssignDosForm(KivBasStringView loader_path, KivBasString& path) {
  const std::optional<KivBasStringView> tail = KivBasFindFileNamePart(loader_path);
  if (!tail) return BAS_E_INVALIDARG;
  // With one backslash, \server\share would be a folder of the current drive, which any user may create.
  return path.Concat(tail->StartsWith(L"\\") ? L"\\" : L"", *tail);
}

KivBasResult KeepDirectory(KivBasString& path) { return path.Assign(KivBasPathParentViewOf(path)); }

}  // namespace

HMODULE KivBasOwnModule() { return reinterpret_cast<HMODULE>(&__ImageBase); }

[[gnu::noinline]] const void* KivBasCaptureCallerFrame() { return __builtin_return_address(0); }

KivBasResult KivBasFindLoadedModule(const void* address, KivBasModuleNames names, KivBasModuleLookupResult& module) {
  const auto contains_address = [address](const LDR_DATA_TABLE_ENTRY& entry) {
    return reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(entry.DllBase) < entry.SizeOfImage;
  };
  const auto describe = [&](const LDR_DATA_TABLE_ENTRY& entry) {
    module.base = static_cast<HMODULE>(entry.DllBase);
    if (HasFlag(names, KivBasModuleNames::kBaseName)) KIV_TRY(module.base_name.Assign(BasViewOf(entry.BaseDllName)));
    if (HasFlag(names, KivBasModuleNames::kFullPath))
      KIV_TRY(AssignDosForm(BasViewOf(entry.FullDllName), module.full_path));
    return BAS_OK;
  };
  return WithLoadedModule(contains_address, describe, BAS_E_INVALID_DATA);
}

KivBasResult KivBasGetModuleBaseByAddress(const void* address, HMODULE& base) {
  KivBasModuleLookupResult module;
  KIV_TRY(KivBasFindLoadedModule(address, KivBasModuleNames::kNone, module));
  base = module.base;
  return BAS_OK;
}

KivBasResult KivBasGetModulePathByAddress(const void* address, KivBasString& path) {
  KivBasModuleLookupResult module;
  KIV_TRY(KivBasFindLoadedModule(address, KivBasModuleNames::kFullPath, module));
  path = std::move(module.full_path);
  return BAS_OK;
}

KivBasResult KivBasGetCallerModulePath(KivBasString& path) {
  return KivBasGetModulePathByAddress(KivBasOwnModule(), path);
}

KivBasResult KivBasGetCallerModuleDirectory(KivBasString& directory) {
  KIV_TRY(KivBasGetCallerModulePath(directory));
  return KeepDirectory(directory);
}

KivBasResult KivBasGetModulePath(HMODULE base, KivBasString& path) {
  KivBasString loader_path;
  KIV_TRY(WithLoadedModule(
      [base](const LDR_DATA_TABLE_ENTRY& entry) { return entry.DllBase == base; },
      [&](const LDR_DATA_TABLE_ENTRY& entry) { return loader_path.Assign(BasViewOf(entry.FullDllName)); },
      BAS_E_INVALIDARG));
  return KivBasDosPathMapper::Map(loader_path, path);
}

KivBasResult KivBasGetModuleDirectory(HMODULE base, KivBasString& directory) {
  KIV_TRY(KivBasGetModulePath(base, directory));
  return KeepDirectory(directory);
}

KivBasResult KivBasGetModulePathToText(HMODULE base, KivBasTextBuffer& path, size_t* needed) {
  KivBasString text;
  KIV_TRY(KivBasGetModulePath(base, text));
  return KivBasTextBufferAssign(text, path, needed);
}

KivBasResult KivBasGetModuleDirectoryToText(HMODULE base, KivBasTextBuffer& directory, size_t* needed) {
  KivBasString text;
  KIV_TRY(KivBasGetModuleDirectory(base, text));
  return KivBasTextBufferAssign(text, directory, needed);
}
