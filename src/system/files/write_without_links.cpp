#include "system/files/write_without_links.h"

#include "system/files/checked_folder.h"
#include "system/files/whole_file.h"

KivBasResult KivBasOpenForWriting(KivBasStringView path, KivBasIfExists if_exists, KivBasFileAccess access,
                                  KivBasFileShare share, KivBasHandle& file) {
  KivBasCheckedFolder folder;
  KivBasString name;
  KIV_TRY(folder.OpenFolderOf(path, name));

  const ACCESS_MASK reading = HasFlag(access, KivBasFileAccess::kRead) ? GENERIC_READ : 0;
  const KivBasOpenRequest request{
      .access = reading | GENERIC_WRITE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
      .share = static_cast<ULONG>(share) & FILE_SHARE_ALL,
      // An existing file is emptied only once it is known to be no link.
      .disposition = if_exists == KivBasIfExists::kFail ? ULONG{FILE_CREATE} : ULONG{FILE_OPEN_IF},
      .options = FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT,
      .attributes = FILE_ATTRIBUTE_NORMAL};
  KivBasHandle opened;
  KIV_TRY(folder.OpenEntry(name, request, opened));
  FILE_STANDARD_INFORMATION standard{};
  KIV_TRY(KivBasRefuseShared(opened.Get(), standard));
  if (standard.EndOfFile != 0)
    KIV_TRY(NtResult(BasSetFileInformation(opened.Get(), FileEndOfFileInformation, FILE_END_OF_FILE_INFORMATION{0})));
  file = std::move(opened);
  return BAS_OK;
}

KivBasResult KivBasEnsureDirectoryWithoutLinks(KivBasStringView path) { return KivBasCheckedFolder().Open(path); }

KivBasResult KivBasCreateForWritingWithoutLinks(KivBasStringView path, KivBasFileShare share,
                                                KivBasFileStream& stream) {
  KivBasHandle file;
  KIV_TRY(KivBasOpenForWriting(path, KivBasIfExists::kReplace, KivBasFileAccess::kWrite, share, file));
  stream.Adopt(std::move(file), KivBasFileAccess::kWrite);
  return BAS_OK;
}

KivBasResult KivBasCopyFileWithoutLinks(KivBasStringView source, KivBasStringView target, KivBasIfExists if_exists,
                                        KivBasStringView base) {
  KivBasCheckedFolder folder;
  KivBasString name;
  KIV_TRY(folder.OpenFolderOf(target, name, base));
  return KivBasCopyFileWhole(source, folder, name, if_exists);
}
