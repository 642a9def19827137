#include "crash/native_process.h"

#include <algorithm>
#include <cstring>

#include "base/native/counted_string.h"
#include "base/native/ntdll_process.h"
#include "base/object/scope_guard.h"
#include "base/paths/path_parts.h"
#include "base/text/string.h"
#include "system/files/nt_path.h"

namespace {

constexpr ULONG kParametersNormalized = 1;
// The system's structure goes on after the part that we declare, and grows from version to version.
constexpr size_t kParametersSize = 0x400;
constexpr size_t kEnvironmentSizeOffset = 0x290;

const RTL_USER_PROCESS_PARAMETERS& OwnParameters() { return *BasCurrentPeb()->ProcessParameters; }

HANDLE ValidOrNone(HANDLE handle) {
  constexpr uintptr_t kTagBits = 3;
  DWORD flags = 0;
  const bool tagged = (reinterpret_cast<uintptr_t>(handle) & kTagBits) != 0;
  return !tagged && GetHandleInformation(handle, &flags) ? handle : nullptr;
}

KivBasResult BuildDllPath(KivBasStringView application, KivBasString& path) {
  wchar_t system_folder[MAX_PATH] = {};
  if (GetSystemDirectoryW(system_folder, MAX_PATH) == 0) return KivBasLastError();
  return path.Concat(KivBasPathParentViewOf(application), L';', KivBasStringView(system_folder), L';',
                     BasViewOf(OwnParameters().CurrentDirectory.DosPath), L';', BasViewOf(OwnParameters().DllPath));
}

KivBasResult Create(const UNICODE_STRING& image, RTL_USER_PROCESS_PARAMETERS& parameters, bool inherit_handles,
                    KivBasHandle& process, KivBasHandle& thread) {
  KivBasHandle parent;
  KIV_TRY(NtResult(ZwDuplicateObject(NtCurrentProcess(), NtCurrentProcess(), NtCurrentProcess(), parent.Receive(), 0, 0,
                                     DUPLICATE_SAME_ACCESS)));
  RTL_USER_PROCESS_INFORMATION created{};
  KIV_TRY(NtResult(RtlCreateUserProcess(&image, OBJ_CASE_INSENSITIVE, &parameters, nullptr, nullptr, parent.Get(),
                                        inherit_handles, nullptr, nullptr, &created)));
  process.Reset(created.Process);
  thread.Reset(created.Thread);
  return BAS_OK;
}

KivBasResult CreateAndResume(const UNICODE_STRING& image, RTL_USER_PROCESS_PARAMETERS& parameters, bool inherit_handles,
                             KivBasHandle& process) {
  KivBasHandle started, thread;
  KIV_TRY(Create(image, parameters, inherit_handles, started, thread));
  if (const NTSTATUS status = ZwResumeThread(thread.Get(), nullptr); Failed(NtResult(status))) {
    ZwTerminateThread(thread.Get(), status);
    return NtResult(status);
  }
  process = std::move(started);
  return BAS_OK;
}

// Process parameters in pages of their own, with their texts behind them.
class PagedParameters {
 public:
  PagedParameters() = default;
  PagedParameters(const PagedParameters&) = delete;
  PagedParameters& operator=(const PagedParameters&) = delete;
  ~PagedParameters() {
    if (block_) VirtualFree(block_, 0, MEM_RELEASE);
  }

  KivBasResult Build(KivBasStringView image, KivBasStringView command_line) {
    RtlAcquirePebLock();
    const KivBasScopeGuard unlock([] { RtlReleasePebLock(); });
    const RTL_USER_PROCESS_PARAMETERS& own = OwnParameters();
    RTL_USER_PROCESS_PARAMETERS head{};
    const std::pair<UNICODE_STRING&, KivBasStringView> texts[] = {
        {head.CurrentDirectory.DosPath, BasViewOf(own.CurrentDirectory.DosPath)},
        {head.DllPath, BasViewOf(own.DllPath)},
        {head.ImagePathName, image},
        {head.CommandLine, command_line},
        {head.WindowTitle, {}},
        {head.DesktopInfo, {}},
        {head.ShellInfo, {}}};

    size_t size = kParametersSize;
    for (const auto& [field, text] : texts) size += RoomFor(text);
    block_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, size, MEM_COMMIT, PAGE_READWRITE));
    if (!block_) return BAS_E_OUTOFMEMORY;

    uint8_t* place = block_ + kParametersSize;
    for (const auto& [field, text] : texts) {
      auto* copy = reinterpret_cast<wchar_t*>(place);
      std::ranges::copy(text, copy);
      KIV_TRY(BasCountedStringOf({copy, text.Length()}, field));
      field.MaximumLength = static_cast<USHORT>(RoomFor(text));
      place += RoomFor(text);
    }
    head.MaximumLength = head.Length = size;
    head.Flags = kParametersNormalized;
    head.Environment = own.Environment;
    get() = head;
    const ULONG environment_size = SizeOfEnvironment(own.Environment);
    std::memcpy(block_ + kEnvironmentSizeOffset, &environment_size, sizeof environment_size);
    return BAS_OK;
  }

  RTL_USER_PROCESS_PARAMETERS& get() { return *reinterpret_cast<RTL_USER_PROCESS_PARAMETERS*>(block_); }

 private:
  // With its NUL, and aligned to four bytes.
  static size_t RoomFor(KivBasStringView text) { return (text.Length() / 2 + 1) * 2 * sizeof(wchar_t); }

  static ULONG SizeOfEnvironment(const wchar_t* environment) {
    const wchar_t* end = environment;
    while (*end != 0) end += KivBasTextLengthW(end) + 1;
    return static_cast<ULONG>(end + 1 - environment) * sizeof(wchar_t);
  }

  uint8_t* block_ = nullptr;
};

}  // namespace

KivBasResult KivBasNtCreateSuspendedProcess(KivBasStringView application, KivBasStringView command_line,
                                            KivBasHandle& process, KivBasHandle& thread) {
  KivBasUnicodeString image;
  KIV_TRY(BasDosPathToNtPath(application, image));
  KivBasString dll_path, line;
  KIV_TRY(BuildDllPath(application, dll_path));
  if (command_line.StartsWith(L" ")) KIV_TRY(line.Concat(L'"', application, L'"'));
  KIV_TRY(line.Append(command_line));

  UNICODE_STRING counted_dll_path, counted_line, empty;
  KIV_TRY(BasCountedStringOf(dll_path, counted_dll_path));
  KIV_TRY(BasCountedStringOf(line, counted_line));
  KIV_TRY(BasCountedStringOf(L"", empty));
  RTL_USER_PROCESS_PARAMETERS* parameters = nullptr;
  KIV_TRY(NtResult(RtlCreateProcessParameters(&parameters, image.Get(), &counted_dll_path, nullptr, &counted_line,
                                              nullptr, &empty, &empty, &empty, &empty)));
  const KivBasScopeGuard destroy([parameters] { RtlDestroyProcessParameters(parameters); });
  parameters->StandardInput = ValidOrNone(OwnParameters().StandardInput);
  parameters->StandardOutput = ValidOrNone(OwnParameters().StandardOutput);
  parameters->StandardError = ValidOrNone(OwnParameters().StandardError);
  return Create(*image.Get(), *parameters, /*inherit_handles=*/true, process, thread);
}

KivBasResult KivBasNtCreateProcessWithoutHeap(KivBasStringView image, KivBasStringView command_line,
                                              KivBasHandle& process) {
  UNICODE_STRING counted_image;
  KIV_TRY(BasCountedStringOf(image, counted_image));
  PagedParameters parameters;
  KIV_TRY(parameters.Build(image, command_line));
  return CreateAndResume(counted_image, parameters.get(), /*inherit_handles=*/false, process);
}
