#include "system/files/file_identity.h"

#include "base/native/ntdll_files.h"
#include "system/devices/dos_path_mapper.h"
#include "system/process/process_memory.h"

namespace {

struct Identity {
  ULONG volume = 0;
  ULONGLONG index = 0;
};

KivBasResult QueryIdentity(HANDLE file, Identity& identity) {
  FILE_FS_VOLUME_INFORMATION volume{};
  IO_STATUS_BLOCK io_status{};
  // The label that follows may not fit; the serial number comes before it.
  const NTSTATUS status =
      ZwQueryVolumeInformationFile(file, &io_status, &volume, sizeof(volume), FileFsVolumeInformation);
  if (status != STATUS_BUFFER_OVERFLOW) KIV_TRY(NtResult(status));
  FILE_INTERNAL_INFORMATION internal{};
  KIV_TRY(NtResult(BasQueryFileInformation(file, FileInternalInformation, internal)));
  identity = {.volume = volume.VolumeSerialNumber, .index = internal.IndexNumber};
  return BAS_OK;
}

}  // namespace

KivBasResult KivBasIsSameFile(HANDLE one, HANDLE other, bool& same) {
  Identity first, second;
  KIV_TRY(QueryIdentity(one, first));
  KIV_TRY(QueryIdentity(other, second));
  same = first.volume == second.volume && first.index == second.index;
  return BAS_OK;
}

KivBasResult KivBasGetOpenFilePath(HANDLE file, KivBasString& path) {
  KivBasString object_path;
  KIV_TRY(KivBasQueryCountedName(
      [file](void* buffer, ULONG size, ULONG* needed) {
        return ZwQueryObject(file, ObjectNameInformation, buffer, size, needed);
      },
      object_path));
  return KivBasDosPathMapper::Map(object_path, path);
}
