#include "system/files/wow64_redirection.h"

#include "base/native/nt_api.h"
#include "base/native/os_info.h"
#include "base/paths/path_combine.h"
#include "system/files/long_path.h"
#include "system/folders/known_folders.h"

namespace {

bool SystemRedirects() {
  const KivBasOsInfo& os = BasOsInfo();
  return os.Is64Bit() && os.process_architecture == KivBasArchitecture::kX86 && os.IsAtLeast(5, 1) &&
         BasNtApi().RtlWow64EnableFsRedirectionEx;
}

KivBasResult ToComparable(KivBasStringView path, KivBasString& comparable) {
  KIV_TRY(KivBasPathRebuildFromDisk(path, comparable));
  return comparable.ToUpperInPlace();
}

}  // namespace

KivBasWow64FsRedirection::KivBasWow64FsRedirection() : active_(SystemRedirects()) {}

KivBasResult KivBasWow64FsRedirection::Disable() { return Switch(TRUE); }

KivBasResult KivBasWow64FsRedirection::Enable() { return Switch(FALSE); }

void KivBasWow64FsRedirection::Revert() {
  if (!saved_) return;
  (void)Switch(*saved_);
  saved_.reset();
}

KivBasResult KivBasWow64FsRedirection::Switch(uint32_t disabled) {
  if (!active_) return BAS_E_NOT_SUPPORTED;
  ULONG previous = 0;
  KIV_TRY(NtResult(BasNtApi().RtlWow64EnableFsRedirectionEx(disabled, &previous)));
  if (!saved_) saved_ = previous;
  return BAS_OK;
}

KivBasResult KivBasMapNativeSystemPath(KivBasStringView path, KivBasString& mapped) {
  KivBasString given;
  KIV_TRY(ToComparable(path, given));
  KivBasString folder;
  KIV_TRY(KivBasGetKnownFolder(KivBasFolderId::kSystemNative, folder));
  KIV_TRY(ToComparable(folder, folder));
  KIV_TRY(KivBasPathAppendComponent({}, folder));
  if (!given.StartsWith(folder)) {
    KIV_TRY(mapped.Assign(path));
    return BAS_S_ALREADY_PRESENT;
  }

  const KivBasStringView tail = given.Mid(folder.Length());
  KIV_TRY(KivBasGetKnownFolder(KivBasFolderId::kSystem32Bit, folder));
  return KivBasPathJoin({folder, tail}, mapped);
}
