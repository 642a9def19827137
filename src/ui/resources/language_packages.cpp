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

class LanguagePackages final : public KivUiZipIndex::Visitor {
 public:
  explicit LanguagePackages(KivBasStringView folder) : folder_(folder) {}
  KivBasResult Init() { return piece_.Resize(kPieceSize); }
  KivBasResult Visit(KivUiZipEntryReader& entry) override;

 private:
  KivBasStringView folder_;
  KivBasByteVector piece_;
  uint64_t unpacked_ = 0;
};

// A damaged entry leaves no part of itself behind.
KivBasResult LanguagePackages::Visit(KivUiZipEntryReader& entry) {
  KivBasString name;
  KIV_TRY(entry.GetName(name));
  if (!name.View().Contains(kLngPackageExtension) || KivBasIsPathSeparator(name.View().Back())) return BAS_OK;
  const KivBasStringView file_name = KivBasPathFileNameOf(name);
  if (!KivBasIsSafeRelativeName(file_name)) return BAS_E_INVALID_DATA;

  KIV_TRY(entry.OpenEntry(KivUiBuildPackagePassword().data()));
  // No read goes past the size that the entry gives, so one too large for the translation module is refused unwritten.
  if (entry.GetUnreadSize() > kSettingLanguageFileLimit) return LNG_E_TABLES;
  // Many files, each below that size, are bounded together too, so that a small zip file cannot fill the disk.
  if (entry.GetUnreadSize() > kSettingLanguageFilesTotalLimit - unpacked_) return LNG_E_TABLES;
  unpacked_ += entry.GetUnreadSize();
  KivBasString path;
  KIV_TRY(KivBasPathCombine(folder_, file_name, path));
  KivBasFileStream file;
  KIV_TRY(KivBasCreateForWritingWithoutLinks(path, KivBasFileShare::kRead, file));
  // The zip file comes unsigned, so an entry may unpack to any size: only one piece of it is ever in memory.
  const KivBasResult copied = BasStreamCopy(file, entry, kToEnd, {piece_.Data(), piece_.Size()});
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

KivBasResult KivUiExtractLanguagePackages(KivBasSeekableStream& zip_file, KivBasStringView folder,
                                          KivUiZipIndex& index) {
  LanguagePackages packages(folder);
  KIV_TRY(packages.Init());
  return index.Build(zip_file, &packages);
}
