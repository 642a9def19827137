/*
 * Reads and writes the attributes and times of a file or directory through native calls. The
 * existence checks rest on the query by name, which needs no handle, while setting attributes and
 * reading times go through an opened one. Output parameters are filled only on success.
 */
#include "system/files/attributes.h"

#include "base/outcomes.h"
#include "system/files/nt_path.h"
#include "system/files/open_file.h"

namespace {

enum class Kind { kFile, kDirectory };

KivBasResult Exists(KivBasStringView path, Kind kind, KivBasResult missing) {
  KivBasFileBasicInfo info;
  const KivBasResult result = KivBasGetFileAttributes(path, info);
  if (KivBasIsNotThere(result)) return missing;
  // Other failures are passed on, so a query that went unanswered is not taken for absence.
  KIV_TRY(result);
  // A link is judged by its own attributes, so one whose target is gone still counts as there.
  return info.IsDirectory() == (kind == Kind::kDirectory) ? BAS_OK : missing;
}

}  // namespace

KivBasResult KivBasGetFileAttributes(KivBasStringView path, KivBasFileBasicInfo& info) {
  KivBasUnicodeString nt_path;
  KIV_TRY(BasDosPathToNtPath(path, nt_path));

  // Asked by name, a link reports itself even where every open would follow it.
  const OBJECT_ATTRIBUTES attributes{.ObjectName = nt_path.Get()};
  FILE_BASIC_INFORMATION information;
  KIV_TRY(NtResult(ZwQueryAttributesFile(&attributes, &information)));
  // A plain directory, 0x10, comes out as 0x90.
  info = KivBasFileBasicInfo::FromNative(information.FileAttributes);
  return BAS_OK;
}

KivBasResult KivBasSetFileBasicInfo(KivBasStringView path, KivBasFileBasicInfo info) {
  KivBasHandle file;
  KIV_TRY(KivBasOpenFile(
      path, {.access = FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, .options = FILE_OPEN_REPARSE_POINT}, file));
  // The system reads 0 as "leave the attributes alone", so clearing them all takes
  // FILE_ATTRIBUTE_NORMAL. The times, left at 0 below, stay unchanged by the same rule.
  const auto bits = static_cast<ULONG>(info.attributes == 0 ? FILE_ATTRIBUTE_NORMAL : info.attributes);
  return NtResult(
      BasSetFileInformation(file.Get(), FileBasicInformation, FILE_BASIC_INFORMATION{.FileAttributes = bits}));
}

KivBasResult KivBasFileExists(KivBasStringView path) { return Exists(path, Kind::kFile, BAS_E_FILE_NOT_FOUND); }

KivBasResult KivBasDirectoryExists(KivBasStringView path) {
  return Exists(path, Kind::kDirectory, BAS_E_PATH_NOT_FOUND);
}

KivBasResult KivBasGetFileInfo(KivBasStringView path, KivBasFileTimes& times) {
  KivBasHandle file;
  KIV_TRY(KivBasOpenFile(path, {.access = FILE_READ_ATTRIBUTES, .share = FILE_SHARE_READ_WRITE}, file));
  return BasQueryFileTimes(file.Get(), times);
}

KivBasResult BasQueryFileTimes(HANDLE file, KivBasFileTimes& times) {
  FILE_BASIC_INFORMATION information;
  KIV_TRY(NtResult(BasQueryFileInformation(file, FileBasicInformation, information)));
  // Filled by position: last write comes before last access here, the reverse of the native
  // structure.
  times = {information.CreationTime, information.LastWriteTime, information.LastAccessTime, information.ChangeTime};
  return BAS_OK;
}
