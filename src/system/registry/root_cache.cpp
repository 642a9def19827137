#include "system/registry/root_cache.h"

#include <algorithm>
#include <iterator>

#include "base/native/handle.h"
#include "base/native/ntdll_registry.h"

namespace {

struct Root {
  uintptr_t value;
  const wchar_t* object_name;  // The current user's key has no fixed one.
};

// The three bare words name no object: those roots exist only in the Win32 layer, and opening them fails.
constexpr Root kRoots[] = {
    {0x80000000, L"\\REGISTRY\\MACHINE\\SOFTWARE\\Classes"},
    {0x80000001, nullptr},
    {0x80000002, L"\\REGISTRY\\MACHINE"},
    {0x80000003, L"\\REGISTRY\\USER"},
    {0x80000004, L"HKEY_PERFORMANCE_DATA"},
    {0x80000050, L"\\REGISTRY\\MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Perflib\\009"},
    {0x80000060, L"HKEY_PERFORMANCE_NLSTEXT"},
    {0x80000005, L"\\REGISTRY\\MACHINE\\SYSTEM\\CurrentControlSet\\Hardware Profiles\\Current"},
    {0x80000006, L"HKEY_DYN_DATA"},
};

const Root* FindRoot(HANDLE root) { return std::ranges::find(kRoots, reinterpret_cast<uintptr_t>(root), &Root::value); }

KivBasResult OpenRoot(const Root& root, ACCESS_MASK access, KivBasHandle& key) {
  if (!root.object_name) return NtResult(RtlOpenCurrentUser(access, key.Receive()));
  UNICODE_STRING name;
  RtlInitUnicodeString(&name, root.object_name);
  const OBJECT_ATTRIBUTES attributes{.ObjectName = &name, .Attributes = OBJ_CASE_INSENSITIVE};
  const NTSTATUS status = KivBasRegRefusePredefinedKey(ZwOpenKey(key.Receive(), access, &attributes), key);
  if (NtSuccess(status)) return BAS_OK;
  const NTSTATUS created =
      KivBasRegRefusePredefinedKey(ZwCreateKey(key.Receive(), access, &attributes, 0, nullptr, 0, nullptr), key);
  return NtSuccess(created) ? BAS_OK : NtResult(status);
}

}  // namespace

NTSTATUS KivBasRegRefusePredefinedKey(NTSTATUS status, KivBasHandle& key) {
  if (status != STATUS_PREDEFINED_HANDLE) return status;
  (void)key.Detach();
  return STATUS_NOT_SUPPORTED;
}

KivBasRegRootCache::~KivBasRegRootCache() {
  for (const auto& handle : handles_) KivBasHandle(handle.load()).Reset();
}

bool KivBasRegRootCache::IsPredefined(HANDLE root) { return FindRoot(root) != std::end(kRoots); }

KivBasResult KivBasRegRootCache::GetRootHandle(HANDLE& root) {
  static_assert(std::size(kRoots) == kRootCount);
  if (!root) return BAS_E_INVALID_HANDLE;
  const Root* const known = FindRoot(root);
  if (known == std::end(kRoots)) return BAS_OK;

  std::atomic<HANDLE>& slot = handles_[known - kRoots];
  if (!slot.load()) {
    KivBasHandle key;
    const KivBasResult result = OpenRoot(*known, KEY_ALL_ACCESS, key);
    KIV_TRY(result == BAS_E_ACCESS_DENIED ? OpenRoot(*known, KEY_READ, key) : result);
    HANDLE empty = nullptr;
    if (slot.compare_exchange_strong(empty, key.Get())) (void)key.Detach();
  }
  root = slot.load();
  return BAS_OK;
}
