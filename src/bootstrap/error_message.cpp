#include "bootstrap/error_message.h"

#include "api/results.h"
#include "base/native/windows.h"
#include "base/object/scope_guard.h"

namespace {

constexpr wchar_t kGeneralFailure[] = L"Installation failed.";

// Two of Windows' codes that the headers lack.
constexpr uint32_t kRebootNeeded = 350;
constexpr uint32_t kVolumeTooSmall = 0xC0380013;

template <typename Failure>
struct KnownFailure {
  Failure failure;
  uint32_t system_code;
  KivBasStringView fallback;
};

constexpr KnownFailure<KivBasResult> kResults[] = {
    {KIV_E_SETUP_OTHER_VERSION, ERROR_PRODUCT_VERSION,
     L"Another version of product already installed. Uninstall it first."},
    {KIV_E_SETUP_DOWNLOAD_FAILED, ERROR_NETWORK_UNREACHABLE, L"Download failed."},
    {KIV_E_SETUP_REBOOT_NEEDED, kRebootNeeded, L"Reboot needed."},
};

constexpr KnownFailure<KivSetupCheckResult> kRequirements[] = {
    {KivSetupCheckResult::kOperatingSystem, ERROR_OLD_WIN_VERSION, L"Not supported operating system."},
    {KivSetupCheckResult::kMemory, static_cast<uint32_t>(STG_E_INSUFFICIENTMEMORY), L"Not enough physical memory."},
    {KivSetupCheckResult::kDiskSpace, kVolumeTooSmall, L"Not enough hard-disk space."},
    {KivSetupCheckResult::kAlreadyRunning, ERROR_INSTALL_ALREADY_RUNNING, L"Another installation already running."},
};

}  // namespace

KivBasResult KivSetupErrorMessage::SetLoadFailure() {
  return AddError(static_cast<uint32_t>(TYPE_E_CANTLOADLIBRARY), L"Loading library failed.");
}

KivBasResult KivSetupErrorMessage::SetResult(KivBasResult result) {
  for (const auto& known : kResults)
    if (known.failure == result) return AddError(known.system_code, known.fallback);
  return BAS_OK;
}

KivBasResult KivSetupErrorMessage::SetFailedRequirement(KivSetupCheckResult requirement) {
  for (const auto& known : kRequirements)
    if (known.failure == requirement) return AddError(known.system_code, known.fallback);
  return BAS_OK;
}

KivBasResult KivSetupErrorMessage::AddError(uint32_t system_code, KivBasStringView fallback) {
  wchar_t* system_text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, system_code,
      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&system_text), 0, nullptr);
  const KivBasScopeGuard free_text([&] { return LocalFree(system_text); });
  return text_.Assign(length != 0 ? KivBasStringView(system_text, length) : fallback);
}

void KivSetupErrorMessage::ShowError(KivBasResult code) const {
  KivBasString shown;
  const KivBasResult formatted = shown.Format(L"%s (0x%08X)", text_.IsEmpty() ? kGeneralFailure : text_.CStr(), code);
  MessageBoxW(nullptr, Succeeded(formatted) ? shown.CStr() : kGeneralFailure, L"Error", MB_ICONERROR);
}
