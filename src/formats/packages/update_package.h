#pragma once

#include "formats/packages/entry_decoders.h"

// Opens downloaded update packages and writes their files, for one thread at a time; the files of a package are
// decoded at once on threads of their own (KivUpdatePackageDecoders), which end before the call that writes them.
//
// A file that is replaced is kept under its name and ".old". An entry that cannot be decoded or written leaves the file
// that was there; the other entries are still written, and the first failure is the result. A package whose files
// would decode to more than KIV_UPDATE_PACKAGE_TOTAL_LIMIT (BAS_E_STREAM_TOO_LARGE) or than the free space of the
// target's disk (BAS_E_DISK_FULL) writes nothing; what is decoded is also counted against both as it is written.
class KivUpdatePackage : public KivBasRefObject {
 public:
  explicit KivUpdatePackage(KivNamedLogger logger) : logger_(logger) {}

  // These two append the package's entries.
  KivBasResult Open(KivBasSharedPtr<KivBasSeekableStream> stream, KivBasStringView package_name,
                    KivUpdatePackageEntries& entries);
  KivBasResult OpenFile(KivBasStringView path, KivUpdatePackageEntries& entries);

  // Replaces the entries by those of the named packages, each taken once.
  KivBasResult OpenFiles(KivBasStringView base_directory, const KivBasStringVector& names,
                         KivUpdatePackageEntries& entries);

  // Appends the path of each of the package's files to `paths`.
  KivBasResult ExtractFile(KivBasStringView path, KivBasStringView target_directory, KivBasStringVector& paths);
  KivBasResult ExtractFiles(KivBasStringView base_directory, const KivBasStringVector& names,
                            KivBasStringView target_directory);

  KivBasResult CreateCabinetReader(KivBasRefPtr<KivCabinetReader>& reader) { return reader.Create(logger_); }

 private:
  KivBasResult OpenMembers(KivBasSharedPtr<KivBasSeekableStream> stream, KivBasStringView package_name,
                           KivUpdatePackageEntries& entries);
  KivBasResult RefuseRepeatedNames(const KivUpdatePackageEntries& entries, KivBasStringView package_name) const;
  KivBasResult WriteEntries(const KivUpdatePackageEntries& entries, KivBasStringView target_directory);
  static KivBasResult NewFilesFor(const KivUpdatePackageEntries& entries, KivBasStringView target_directory,
                                  KivUpdatePackageAllowance& allowance,
                                  KivBasVector<KivUpdatePackageDecoders::File>& files);
  static KivBasResult AllowanceIn(KivBasStringView target_directory, KivUpdatePackageAllowance& allowance);

  KivNamedLogger logger_;
};
