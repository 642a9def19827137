#include "ui/resources/language_packages.h"

#include "api/temp_folder.h"
#include "base/containers/vector.h"
#include "base/paths/path_checks.h"
#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"
#include "settings.h"
#include "system/files/delete.h"
#include "system/files/file_stream.h"
#include "system/files/write_without_links.h"
#include "ui/lng/lng.h"
#include "ui/lng/results.h"
#include "ui/resources/package_password.h"
#include "ui/resources/zip_entry_reader.h"

namespace {

constexpr size_t kPieceSize = 65'536;

// A damaged entry leaves no part of itself behind.
KivBasResult ExtractIfLanguagePackage(KivUiZipEntryReader& entry, KivBasStringView folder, std::span<uint8_t> piece) {
  KivBasString name;
  KIV_TRY(entry.GetName(name));
  if (!name.View().Contains(kLngPackageExtension) || KivBasIsPathSeparator(name.View().Back())) return BAS_OK;
  const KivBasStringView file_name = KivBasPathFileNameOf(name);
  if (!KivBasIsSafeRelativeName(file_name)) return BAS_E_INVALID_DATA;

  KIV_TRY(entry.OpenEntry(KivUiBuildPackagePassword().data()));
  // No read goes past the size that the entry gives, so one too large for the translation module is refused unwritten.
  if (entry.GetUnreadSize() > kSettingLanguageFileLimit) return LNG_E_TABLES;
  KivBasString path;
  KIV_TRY(KivBasPathCombine(folder, file_name, path));
  KivBasFileStream file;
  KIV_TRY(KivBasCreateForWritingWithoutLinks(path, KivBasFileShare::kRead, file));
  // The zip file comes unsigned, so an entry may unpack to any size: only one piece of it is ever in memory.
  const KivBasResult copied = BasStreamCopy(file, entry, kToEnd, piece);
  if (Failed(copied)) {
    (void)file.Close();
    (void)KivBasDeleteFile(path);
  }
  return copied;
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
  KivBasByteVector piece;
  KIV_TRY(piece.Resize(kPieceSize));
  for (;;) {
    KIV_TRY(ExtractIfLanguagePackage(reader, folder, {piece.Data(), piece.Size()}));
    const KivBasResult moved = reader.MoveNext();
    if (moved == BAS_S_NO_MORE_ITEMS) return BAS_OK;
    KIV_TRY(moved);
  }
}
