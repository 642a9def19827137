#include "net/machineid/smbios.h"

#include <numeric>

#include "base/guid.h"
#include "base/native/counted_string.h"
#include "base/native/ntdll_files.h"
#include "base/native/ntdll_process.h"
#include "base/native/os_info.h"
#include "base/object/scope_guard.h"
#include "system/process/loaded_module.h"
#include "system/startup/base_init.h"

namespace {

constexpr DWORD kRawSmbiosProvider = 0x52534D42;  // "RSMB"
constexpr uint32_t kBiosAreaAddress = 0xF0000;
constexpr uint32_t kBiosAreaSize = 0x10000;
constexpr uint32_t kEntryPointAlignment = 16;
constexpr uint8_t kSystemInformationType = 1;
constexpr size_t kSystemUuidOffset = 8;

struct FirmwareTableHeader {
  uint8_t versions[4];
  uint32_t table_length;
};

struct EntryPoint {
  char anchor[4];
  uint8_t checksum;
  uint8_t length;
  uint8_t unused[16];
  uint16_t table_length;
  uint32_t table_address;
};
static_assert(offsetof(EntryPoint, table_length) == 22 && offsetof(EntryPoint, table_address) == 24);

bool ReadRecord(KivBasByteView bytes, auto& record) {
  if (bytes.Size() < sizeof record) return false;
  KivBasMoveBytes(&record, bytes.Data(), sizeof record);
  return true;
}

bool FindEntryPoint(KivBasByteView area, EntryPoint& entry) {
  for (; ReadRecord(area, entry); area = area.Mid(kEntryPointAlignment)) {
    if (!area.AsText().StartsWith("_SM_") || entry.length > area.Size()) continue;
    if (std::accumulate(area.begin(), area.begin() + entry.length, 0U) % 256 == 0) return true;
  }
  return false;
}

}  // namespace

KivBasResult KivFmwFirmwareTableSource::Load(KivBasByteVector& table) {
  KivBasLoadedModule kernel32;
  KIV_TRY(kernel32.LoadSystemModule(L"kernel32.dll"));
  decltype(&GetSystemFirmwareTable) get_table = nullptr;
  KIV_TRY(kernel32.GetProcAddress("GetSystemFirmwareTable", get_table));
  const UINT size = get_table(kRawSmbiosProvider, 0, nullptr, 0);
  if (size == 0) return KivBasLastError();
  KivBasByteVector answer;
  KIV_TRY(answer.Resize(size));
  const UINT written = get_table(kRawSmbiosProvider, 0, answer.Data(), size);
  const KivBasByteView bytes = KivBasByteView(answer).Left(written <= size ? written : 0);
  FirmwareTableHeader header{};
  if (!ReadRecord(bytes, header)) return BAS_E_INVALID_DATA;
  return table.Assign(bytes.Mid(sizeof header, header.table_length));
}

KivBasResult KivFmwPhysicalMemorySource::Load(KivBasByteVector& table) {
  KivBasByteVector area;
  KIV_TRY(area.Resize(kBiosAreaSize));
  KIV_TRY(ReadPhysical(kBiosAreaAddress, kBiosAreaSize, area.Data()));
  EntryPoint entry{};
  if (!FindEntryPoint(area, entry)) return BAS_E_NOT_FOUND;

  if (entry.table_address <= kBiosAreaAddress) {
    KIV_TRY(table.Resize(entry.table_length));
    return ReadPhysical(entry.table_address, entry.table_length, table.Data());
  }
  const KivBasByteView inside = KivBasByteView(area).Mid(entry.table_address - kBiosAreaAddress, entry.table_length);
  return inside.Size() == entry.table_length ? table.Assign(inside) : BAS_E_INVALID_ADDRESS;
}

KivBasResult KivFmwPhysicalMemorySource::ReadPhysical(uint32_t address, uint32_t length, uint8_t* buffer) {
  if (!section_) {
    UNICODE_STRING name;
    KIV_TRY(BasCountedStringOf(L"\\device\\physicalmemory", name));
    const OBJECT_ATTRIBUTES attributes{.ObjectName = &name};
    KIV_TRY(NtResult(ZwOpenSection(section_.Receive(), SECTION_MAP_READ, &attributes)));
  }
  const uint32_t remainder = address % KivBasGetSystemBasics().page_size;
  LARGE_INTEGER start{.QuadPart = address - remainder};
  SIZE_T size = length + remainder;
  void* view = nullptr;
  KIV_TRY(NtResult(
      ZwMapViewOfSection(section_.Get(), NtCurrentProcess(), &view, 0, 0, &start, &size, ViewShare, 0, PAGE_READONLY)));
  const KivBasScopeGuard unmap([view] { return ZwUnmapViewOfSection(NtCurrentProcess(), view); });
  // The system does the copying, so that a memory fault is a status.
  return NtResult(
      ZwReadVirtualMemory(NtCurrentProcess(), static_cast<uint8_t*>(view) + remainder, buffer, length, nullptr));
}

bool KivFmwSmbiosReader::Open() {
  return BasOsInfo().IsAtLeast(5, 2) ? Open(KivFmwFirmwareTableSource()) : Open(KivFmwPhysicalMemorySource());
}

bool KivFmwSmbiosReader::Open(KivFmwSmbiosSource&& source) {
  if (const KivBasResult loaded = source.Load(table_); Failed(loaded)) {
    KIV_TRACE_ERROR(logger_, loaded);
    table_.Clear();
  }
  return !table_.IsEmpty();
}

// A structure is its type, the length of its formatted area, the rest of that area, and strings that end in two NULs.
KivBasByteView KivFmwSmbiosReader::FindStructure(uint8_t type) const {
  constexpr KivBasStringViewA kEndOfStrings{"\0", 2};
  KivBasByteView rest = table_;
  while (rest.Size() >= 2) {
    if (rest[0] == type) return rest;
    const size_t end = rest.AsText().Find(kEndOfStrings, rest[1]);
    if (end == kKivBasNotFound) break;
    rest = rest.Mid(end + kEndOfStrings.Length());
  }
  return {};
}

bool KivFmwSmbiosReader::GetSystemUuidText(KivBasString& text) const {
  KivBasGuid uuid;
  return ReadRecord(FindStructure(kSystemInformationType).Mid(kSystemUuidOffset), uuid.bytes) &&
         Succeeded(uuid.ToString(text));
}
