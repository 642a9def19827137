#include "ui/resources/language_packages.h"

#include "api/temp_folder.h"
#include "base/paths/path_checks.h"
#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"
#include "base/streams/memory_stream.h"
#include "system/files/write_without_links.h"
#include "ui/lng/lng.h"
#include "ui/resources/package_password.h"
#include "ui/resources/zip_entry_reader.h"

namespace {

KivBasResult ExtractIfLanguagePackage(KivUiZipEntryReader& entry, KivBasStringView folder) {
  KivBasString name;
  KIV_TRY(entry.GetName(name));
  if (!name.View().Contains(kLngPackageExtension) || KivBasIsPathSeparator(name.View().Back())) return BAS_OK;
  const KivBasStringView file_name = KivBasPathFileNameOf(name);
  if (!KivBasIsSafeRelativeName(file_name)) return BAS_E_INVALID_DATA;

  KIV_TRY(entry.OpenEntry(KivUiBuildPackagePassword().data()));
  KivBasMemoryStream content;
  KIV_TRY(BasStreamCopy(content, entry, kToEnd));
  KivBasString path;
  KIV_TRY(KivBasPathCombine(folder, file_name, path));
  KivBasFileStream file;
  KIV_TRY(KivBasCreateForWritingWithoutLinks(path, KivBasFileShare::kRead, file));
  return file.Write(content.Data(), content.Size());
}

}  // namespace

KivBasResult KivUiGetLanguageFolder(KivBasStringBuffer folder) {
  KIV_TRY(KivSetupGetTempFolder(folder));
  KIV_TRY(KivBasPathAppendComponent(L"lng", folder));
  return KivBasEnsureDirectoryWithoutLinks(folder.View());
}

KivBasResult KivUiExtractLanguagePackages(KivBasSeekableStream& zip_file, KivBasStringView folder) {
  KivUiZipEntryReader reader;
  if (Failed(reader.OpenArchive(zip_file))) return BAS_E_FILE_NOT_FOUND;
  for (;;) {
    KIV_TRY(ExtractIfLanguagePackage(reader, folder));
    const KivBasResult moved = reader.MoveNext();
    if (moved == BAS_S_NO_MORE_ITEMS) return BAS_OK;
    KIV_TRY(moved);
  }
}
