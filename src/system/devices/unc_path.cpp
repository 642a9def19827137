#include "system/devices/unc_path.h"

#include <algorithm>

#include "system/devices/path_forms.h"
#include "system/devices/symbolic_link.h"

namespace {

constexpr KivBasStringView kRedirectors[] = {L"\\Device\\Mup\\", kKivBasLanmanRedirector};

std::optional<KivBasStringView> BehindRedirector(KivBasStringView nt_path) {
  for (const KivBasStringView redirector : kRedirectors) {
    if (nt_path.StartsWith(redirector)) return nt_path.Mid(redirector.Length());
  }
  return std::nullopt;
}

// Replaces the shortest leading part that is a link by its target. BAS_S_NOT_FOUND when there is none.
KivBasResult ReplaceFirstLink(KivBasString& nt_path) {
  for (size_t end = 0; end < nt_path.Length();) {
    end = std::min(nt_path.FindChar(L'\\', end + 1), nt_path.Length());
    KivBasString target;
    const NTSTATUS status = KivBasReadSymbolicLink(nt_path.Mid(0, end), target);
    if (status == STATUS_OBJECT_TYPE_MISMATCH) continue;
    // What lies on a device is not in the object namespace, and some systems say so.
    if (status == STATUS_OBJECT_NAME_NOT_FOUND && nt_path.StartsWith(L"\\Device\\")) break;
    KIV_TRY(NtResult(status));
    return nt_path.Replace(0, end, target);
  }
  return BAS_S_NOT_FOUND;
}

KivBasResult MakeUncPath(KivBasStringView remote, KivBasString& unc_path) {
  constexpr KivBasStringView kDfsClient = L"DfsClient\\";
  if (remote.StartsWith(kDfsClient)) remote = remote.Mid(kDfsClient.Length());
  // Where the old redirector is itself a link to the new one, each of them adds a component.
  while (remote.StartsWith(L";")) remote = KivBasSkipLogonComponent(remote);
  return unc_path.Concat(L"\\\\", remote);
}

}  // namespace

KivBasResult KivBasResolveUncPath(KivBasStringView path, KivBasString& unc_path) {
  KivBasString nt_path;
  KIV_TRY(nt_path.Concat(L"\\??\\", path));
  for (int step = 0; step < kKivBasMaxLinkChain; ++step) {
    if (const auto remote = BehindRedirector(nt_path)) return MakeUncPath(*remote, unc_path);
    const KivBasResult result = ReplaceFirstLink(nt_path);
    KIV_TRY(result);
    if (result == BAS_S_NOT_FOUND) return unc_path.Assign(path);
  }
  return BAS_E_PATH_NOT_FOUND;
}
