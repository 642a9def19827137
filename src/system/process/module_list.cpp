#include "system/process/module_list.h"

#include "base/native/handle.h"
#include "base/native/os_info.h"
#include "base/text/text_compare.h"
#include "system/devices/device_path_map.h"
#include "system/folders/known_folders.h"
#include "system/process/process_memory.h"

namespace {

// The list belongs to the other process, and need not lead back to its head.
constexpr size_t kMaxModules = 0x10000;

// Describes the modules of one open process.
class ModuleReader {
 public:
  explicit ModuleReader(KivBasModuleListOptions options) : options_(options) {}

  KivBasResult Open(uint32_t process_id) {
    if (BasOsInfo().IsAtLeast(5, 1) && Wants(KivBasModuleListOptions::kDosPaths)) KIV_TRY(drives_.Build());
    return NtResult(BasOpenProcess(process_id, PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, process_.Receive()));
  }

  HANDLE process() const { return process_.Get(); }

  KivBasResult Describe(const LDR_DATA_TABLE_ENTRY& loaded, KivBasModuleEntry& entry) const {
    if (Wants(KivBasModuleListOptions::kBaseAndSize)) {
      entry.base = reinterpret_cast<uintptr_t>(loaded.DllBase);
      entry.size = loaded.SizeOfImage;
    }
    if (!Wants(KivBasModuleListOptions::kDosPaths) && !Wants(KivBasModuleListOptions::kDevicePaths)) return BAS_OK;
    if (Succeeded(NameFromSection(loaded.DllBase, entry.name))) return BAS_OK;
    KIV_TRY(KivBasReadProcessText(process(), loaded.FullDllName, entry.name));
    return KivBasLoaderPathToDos(entry.name);
  }

 private:
  bool Wants(KivBasModuleListOptions option) const { return HasFlag(options_, option); }

  KivBasResult NameFromSection(const void* base, KivBasString& name) const {
    if (!BasOsInfo().IsAtLeast(5, 1)) return BAS_E_NOT_SUPPORTED;
    const auto query = [&](void* buffer, ULONG size, ULONG* needed) {
      return ZwQueryVirtualMemory(process(), base, MemorySectionName, buffer, size, needed);
    };
    KIV_TRY(KivBasQueryCountedName(query, name));
    return Wants(KivBasModuleListOptions::kDevicePaths) ? BAS_OK : drives_.NtToDosPath(name, name);
  }

  KivBasModuleListOptions options_;
  KivBasDevicePathMap drives_;
  KivBasHandle process_;
};

}  // namespace

KivBasResult KivBasProcessModuleList::Load(uint32_t process_id, KivBasModuleListOptions options) {
  elements().Clear();
  (void)Reset();
  ModuleReader reader(options);
  KIV_TRY(reader.Open(process_id));
  PEB peb;
  KIV_TRY(KivBasReadProcessPeb(reader.process(), peb));
  PEB_LDR_DATA loader;
  KIV_TRY(KivBasReadProcessValue(reader.process(), peb.Ldr, loader));

  const LIST_ENTRY* const head = &peb.Ldr->InLoadOrderModuleList;
  for (const LIST_ENTRY* link = loader.InLoadOrderModuleList.Flink; link != head;) {
    if (elements().Size() == kMaxModules) return BAS_E_INVALID_DATA;
    LDR_DATA_TABLE_ENTRY loaded;
    KIV_TRY(KivBasReadProcessValue(reader.process(), reinterpret_cast<const LDR_DATA_TABLE_ENTRY*>(link), loaded));
    KivBasSharedPtr<KivBasModuleEntry> entry;
    KIV_TRY(entry.MakeShared());
    KIV_TRY(reader.Describe(loaded, *entry));
    KIV_TRY(elements().PushBack(std::move(entry)));
    link = loaded.InLoadOrderLinks.Flink;
  }
  return BAS_OK;
}

KivBasResult KivBasLoaderPathToDos(KivBasString& path) {
  constexpr KivBasStringView kDosDevices = L"\\??\\";
  constexpr KivBasStringView kUncDevice = L"\\??\\UNC\\";
  constexpr KivBasStringView kSystemRoot = L"\\SystemRoot";
  if (path.StartsWith(kUncDevice)) return path.Replace(0, kUncDevice.Length(), L"\\\\");
  if (path.StartsWith(kDosDevices)) return path.Replace(0, kDosDevices.Length(), {});
  if (!path.StartsWith(L"\\") || path.StartsWith(L"\\\\")) return BAS_OK;

  KivBasString windows;
  KIV_TRY(KivBasGetKnownFolder(KivBasFolderId::kWindows, windows));
  if (KivBasEqualsNoCase(path.Mid(0, path.FindChar(L'\\', 1)), kSystemRoot))
    return path.Replace(0, kSystemRoot.Length(), windows);
  return path.Insert(0, windows.Mid(0, windows.FindChar(L'\\')));
}
