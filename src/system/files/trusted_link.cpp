#include "system/files/trusted_link.h"

#include <winioctl.h>

#include <algorithm>

#include "base/containers/byte_reader.h"
#include "base/containers/vector.h"
#include "base/native/ntdll_files.h"
#include "system/security/owner.h"
#include "system/security/protected_object.h"

namespace {

// Where a reparse point's names begin: after the tag, the data length and a reserved word, and after the four name
// fields of both kinds and the flags of a symbolic link.
constexpr size_t kHeaderSize = 8;
constexpr size_t kMountPointNamesAt = kHeaderSize + 8;
constexpr size_t kSymbolicLinkNamesAt = kHeaderSize + 12;

bool IsTrustedOwner(const KivBasLinkCalls& calls, HANDLE object) {
  KivBasSid owner;
  if (Failed(calls.owner(object, owner))) return false;
  const KivBasTrustedSids trusted = KivBasTrustedSids::OfLinks();
  return std::ranges::find(trusted.View(), owner) != trusted.View().end();
}

}  // namespace

KivBasLinkCalls KivBasLinkCalls::System() {
  return {.open = KivBasOpenNtFile, .owner = KivBasQueryOwner, .target = KivBasQueryLinkTarget};
}

KivBasResult KivBasFollowTrustedLink(const KivBasEntryLocation& location, KivBasHandle& link, KivBasOpenRequest request,
                                     KivBasFollowedLink& followed, const KivBasLinkCalls& calls) {
  followed = {};
  if (link) {
    if (!IsTrustedOwner(calls, link.Get())) return BAS_E_NOT_SUPPORTED;
    return calls.target(link.Get(), followed.target);
  }
  // The system follows the link whatever the open asks, so what it leads to is all that can be judged; its owner
  // stands for the link's, and it is what the walk goes on from.
  request.disposition = FILE_OPEN;
  KivBasHandle folder;
  KIV_TRY(NtResult(calls.open(location.parent, location.name, request, folder)));
  if (!IsTrustedOwner(calls, folder.Get())) return BAS_E_NOT_SUPPORTED;
  followed.folder = std::move(folder);
  return BAS_OK;
}

KivBasResult KivBasQueryLinkTarget(HANDLE link, KivBasString& target) {
  KivBasByteVector data;
  KIV_TRY(data.Resize(MAXIMUM_REPARSE_DATA_BUFFER_SIZE));
  IO_STATUS_BLOCK io_status{};
  KIV_TRY(NtResult(ZwFsControlFile(link, nullptr, nullptr, nullptr, &io_status, FSCTL_GET_REPARSE_POINT, nullptr, 0,
                                   data.Data(), MAXIMUM_REPARSE_DATA_BUFFER_SIZE)));
  return KivBasLinkTargetOf(
      KivBasByteView(data.Data(), std::min<size_t>(io_status.Information, MAXIMUM_REPARSE_DATA_BUFFER_SIZE)), target);
}

KivBasResult KivBasLinkTargetOf(KivBasByteView reparse_data, KivBasString& target) {
  const KivBasByteReader reader(reparse_data);
  ULONG tag = 0;
  uint16_t offset = 0, length = 0;
  uint32_t flags = 0;
  KIV_TRY(reader.ReadAt(0, tag));
  KIV_TRY(reader.ReadAt(kHeaderSize, offset));
  KIV_TRY(reader.ReadAt(kHeaderSize + 2, length));
  size_t names_at = kMountPointNamesAt;
  if (tag == IO_REPARSE_TAG_SYMLINK) {
    KIV_TRY(reader.ReadAt(kMountPointNamesAt, flags));
    names_at = kSymbolicLinkNamesAt;
  } else if (tag != IO_REPARSE_TAG_MOUNT_POINT) {
    return BAS_E_NOT_SUPPORTED;
  }
  // A name relative to the link would be walked through ".." from where it stands.
  if ((flags & SYMLINK_FLAG_RELATIVE) != 0) return BAS_E_NOT_SUPPORTED;
  if (length == 0 || length % sizeof(wchar_t) != 0) return BAS_E_INVALID_DATA;
  KivBasByteView name;
  KIV_TRY(reader.Slice(uint64_t{names_at} + offset, length, name));
  KivBasByteReader text(name);
  return text.ReadWideText(length / sizeof(wchar_t), target);
}
