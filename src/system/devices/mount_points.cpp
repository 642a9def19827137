#include "system/devices/mount_points.h"

#include "base/containers/byte_view.h"
#include "system/files/open_file.h"

namespace {

constexpr ULONG kQueryPoints = 0x6D0008;  // IOCTL_MOUNTMGR_QUERY_POINTS

// Offsets count from the start of the answer.
struct Span {
  ULONG offset;
  USHORT size;
};

struct MountPoint {
  Span link_name;
  Span unique_id;
  Span device_name;
};

struct MountPoints {
  ULONG size;
  ULONG count;
  MountPoint first;
};

const MountPoints& HeaderOf(const KivBasByteVector& answer) {
  return *reinterpret_cast<const MountPoints*>(answer.Data());
}

// Empty for the links of drive letters.
KivBasStringView VolumeNameOf(KivBasByteView link_name) {
  constexpr size_t kVolumeNameLength = 48;
  const KivBasStringView name(reinterpret_cast<const wchar_t*>(link_name.Data()), link_name.Size() / sizeof(wchar_t));
  if (name.Length() < kVolumeNameLength || !name.StartsWith(L"\\??\\Volume{")) return {};
  const size_t brace = name.Back() == L'}' ? name.Length() - 1 : name.FindChar(L'}');
  return brace == kKivBasNotFound ? KivBasStringView() : name.Left(brace + 1);
}

}  // namespace

KivBasResult KivBasQueryMountPoints(KivBasByteVector& answer) {
  KivBasHandle manager;
  KIV_TRY(KivBasOpenFile(L"\\Device\\MountPointManager", SYNCHRONIZE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ_WRITE,
                         FILE_SYNCHRONOUS_IO_NONALERT, manager));
  if (answer.Size() < sizeof(MountPoints)) KIV_TRY(answer.Resize(sizeof(MountPoints)));

  for (constexpr MountPoint kEvery{};;) {
    IO_STATUS_BLOCK io_status{};
    const NTSTATUS status = ZwDeviceIoControlFile(manager.Get(), nullptr, nullptr, nullptr, &io_status, kQueryPoints,
                                                  &kEvery, sizeof(kEvery), answer.Data(), answer.Size());
    if (status != STATUS_BUFFER_OVERFLOW) return NtResult(status);
    if (HeaderOf(answer).size <= answer.Size()) return BAS_E_FAIL;
    KIV_TRY(answer.Resize(HeaderOf(answer).size));
  }
}

KivBasResult KivBasMountPointList::Load() {
  KivBasByteVector answer;
  KIV_TRY(KivBasQueryMountPoints(answer));
  const KivBasByteView bytes = answer;

  KivBasStringVector names;
  KivBasByteView points = bytes.Mid(offsetof(MountPoints, first));
  for (ULONG left = HeaderOf(answer).count; left != 0 && points.Size() >= sizeof(MountPoint); --left) {
    const Span link_name = reinterpret_cast<const MountPoint*>(points.Data())->link_name;
    const KivBasStringView name = VolumeNameOf(bytes.Mid(link_name.offset, link_name.size));
    if (!name.IsEmpty()) KIV_TRY(names.PushBack(name));
    points = points.Mid(sizeof(MountPoint));
  }
  volume_names_ = std::move(names);
  return BAS_OK;
}
