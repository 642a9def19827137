#include "formats/packages/update_package.h"

#include "base/containers/tree.h"
#include "base/object/scope_guard.h"
#include "base/outcomes.h"
#include "base/paths/path_checks.h"
#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"
#include "formats/packages/entry_decoders.h"
#include "formats/packages/record_reader.h"
#include "system/devices/volume.h"
#include "system/files/attributes.h"
#include "system/files/copy_move.h"
#include "system/files/delete.h"
#include "system/files/directories.h"
#include "system/files/file_stream.h"
#include "system/files/temp_names.h"

namespace {

constexpr KivBasStringView kOldSuffix = L".old";

// The older, self-contained forms are recognised only to be refused.
constexpr struct {
  KivBasStringViewA signature;
  KivBasResult verdict;
} kForms[] = {
    {"MZ KIV7 UpdateBin ", BAS_E_NOT_AVAILABLE},
    {"MZ KIV UpdateBin;ver(10) ", BAS_E_NOT_AVAILABLE},
    {"MSCF", BAS_OK},
};
constexpr uint32_t kLongestSignature = 25;

// Succeeds for the cabinet form.
KivBasResult DetectType(KivBasSeekableStream& stream) {
  uint64_t size = 0;
  KIV_TRY(stream.GetSize(size));
  if (size == 0) return BAS_E_INVALID_DATA;
  char start[kLongestSignature];
  uint32_t length = 0;
  KIV_TRY(stream.ReadAt(0, start, sizeof start, &length));
  for (const auto& [signature, verdict] : kForms)
    if (KivBasStringViewA(start, length).StartsWith(signature)) return verdict;
  return BAS_E_INVALID_DATA;
}

// Renames x to x.old, after x.old to x.old.old and so on. BAS_S_NOT_FOUND when there is no such file.
KivBasResult MoveAside(KivBasStringView path) {
  KivBasFileBasicInfo info;
  const KivBasResult found = KivBasGetFileAttributes(path, info);
  if (KivBasIsNotThere(found)) return BAS_S_NOT_FOUND;
  KIV_TRY(found);
  if (info.IsDirectory()) return BAS_S_NOT_FOUND;

  KivBasString old_path;
  KIV_TRY(old_path.Concat(path, kOldSuffix));
  KIV_TRY(MoveAside(old_path));
  return KivBasMoveFile(path, old_path, KivBasIfExists::kFail);
}

KivBasResult PutInPlace(KivBasStringView new_path, KivBasStringView path) {
  KivBasString old_path;
  KIV_TRY(old_path.Concat(path, kOldSuffix));
  const KivBasResult moved_aside = MoveAside(path);
  KIV_TRY(moved_aside);
  const KivBasResult result = KivBasMoveFile(new_path, path, KivBasIfExists::kFail);
  if (Failed(result) && moved_aside != BAS_S_NOT_FOUND) (void)KivBasMoveFile(old_path, path, KivBasIfExists::kFail);
  return result;
}

}  // namespace

KivBasResult KivUpdatePackage::Open(KivBasSharedPtr<KivBasSeekableStream> stream, KivBasStringView package_name,
                                    KivUpdatePackageEntries& entries) {
  KivBasResult result = DetectType(*stream);
  if (Succeeded(result)) result = OpenMembers(std::move(stream), package_name, entries);
  if (Failed(result)) KIV_TRACE_ERROR(logger_, result, package_name);
  return result;
}

KivBasResult KivUpdatePackage::OpenMembers(KivBasSharedPtr<KivBasSeekableStream> stream, KivBasStringView package_name,
                                           KivUpdatePackageEntries& entries) {
  KivBasRefPtr<KivCabinetReader> cabinet;
  KIV_TRY(CreateCabinetReader(cabinet));
  KIV_TRY(cabinet->OpenStream(std::move(stream), KivCheckSetId::kYes));
  if (!cabinet->HasFile(kUpdatePackageDirectory) || !cabinet->HasFile(kUpdatePackageData)) return BAS_E_INVALID_DATA;
  // Read as it is decoded: a directory may take any part of the package.
  uint32_t compressed_size = 0;
  KIV_TRY(cabinet->GetFileSize(kUpdatePackageDirectory, compressed_size));
  KivCabinetRangeStream compressed(*cabinet, kUpdatePackageDirectory, 0, compressed_size);
  KivCompressedRecords directory;
  KIV_TRY(directory.Open(compressed));
  uint16_t count = 0;
  KIV_TRY(directory.ReadCount(count));
  KivUpdatePackageEntries found;
  for (uint64_t data_offset = 0; count != 0; --count) {
    KivBasByteView record;
    KIV_TRY(directory.Next(record));
    if (record.IsEmpty()) return BAS_E_INVALID_DATA;
    KivBasRefPtr<KivUpdatePackageEntry> entry;
    KIV_TRY(entry.Create(logger_));
    KIV_TRY(entry->Parse(record, data_offset, cabinet, package_name));
    data_offset += entry->GetStoredSize();
    KIV_TRY(found.PushBack(std::move(entry)));
  }
  KIV_TRY(directory.Finish());
  KIV_TRY(RefuseRepeatedNames(found, package_name));
  // A package is taken whole or not at all.
  for (auto& entry : found) KIV_TRY(entries.PushBack(std::move(entry)));
  return BAS_OK;
}

// Two entries that Windows reads as one file would each take the other's place, whichever came last.
KivBasResult KivUpdatePackage::RefuseRepeatedNames(const KivUpdatePackageEntries& entries,
                                                   KivBasStringView package_name) const {
  KivBasVector<KivBasStringView> names;
  KIV_TRY(names.Reserve(entries.Size()));
  for (const auto& entry : entries) KIV_TRY(names.PushBack(entry->GetName()));
  size_t earlier = 0;
  size_t later = 0;
  KIV_TRY(KivBasFindRepeatedName(names, earlier, later));
  if (later == kKivBasNotFound) return BAS_OK;
  KIV_TRACE_ERROR(logger_, BAS_E_INVALID_DATA, package_name, names[earlier], names[later]);
  return BAS_E_INVALID_DATA;
}

KivBasResult KivUpdatePackage::OpenFile(KivBasStringView path, KivUpdatePackageEntries& entries) {
  KivBasSharedPtr<KivBasSerializableFileStream> file;
  KIV_TRY(file.MakeShared());
  if (const KivBasResult result = file->OpenForReading(path); Failed(result)) {
    KIV_TRACE_ERROR(logger_, result, path);
    return result;
  }
  return Open(std::move(file), KivBasPathFileNameOf(path), entries);
}

KivBasResult KivUpdatePackage::OpenFiles(KivBasStringView base_directory, const KivBasStringVector& names,
                                         KivUpdatePackageEntries& entries) {
  entries.Clear();
  KivBasResult first_failure = BAS_OK;
  // A package named again, in any of the ways that Windows reads as its file, is opened once.
  KivBasSet<KivBasStringView, KivBasFileNameLess> opened;
  for (const KivBasString& name : names) {
    const KivBasResult added = opened.Insert(name.View());
    KIV_TRY(added);
    if (added == BAS_S_ALREADY_PRESENT) {
      KIV_TRACE_DEBUG(logger_, name);
      continue;
    }
    KivBasString path;
    KIV_TRY(KivBasPathCombine(base_directory, name, path));
    const KivBasResult result = OpenFile(path, entries);
    if (Failed(result) && Succeeded(first_failure)) first_failure = result;
  }
  return first_failure;
}

KivBasResult KivUpdatePackage::ExtractFile(KivBasStringView path, KivBasStringView target_directory,
                                           KivBasStringVector& paths) {
  KivUpdatePackageEntries entries;
  KIV_TRY(OpenFile(path, entries));
  for (const auto& entry : entries) {
    KivBasString target;
    KIV_TRY(KivBasPathCombine(target_directory, entry->GetName(), target));
    KIV_TRY(paths.PushBack(std::move(target)));
  }
  return WriteEntries(entries, target_directory);
}

KivBasResult KivUpdatePackage::ExtractFiles(KivBasStringView base_directory, const KivBasStringVector& names,
                                            KivBasStringView target_directory) {
  KivUpdatePackageEntries entries;
  KIV_TRY(OpenFiles(base_directory, names, entries));
  return WriteEntries(entries, target_directory);
}

// What the package may decode to in the folder: neither more than any real one nor more than the disk can take.
KivBasResult KivUpdatePackage::AllowanceIn(KivBasStringView target_directory, KivUpdatePackageAllowance& allowance) {
  allowance = KivUpdatePackageAllowance::ForOnePackage();
  uint64_t free_bytes = 0;
  KIV_TRY(KivBasGetFreeSpaceOf(target_directory.IsEmpty() ? L"." : target_directory, free_bytes));
  allowance.Lower(free_bytes, BAS_E_DISK_FULL);
  return BAS_OK;
}

KivBasResult KivUpdatePackage::WriteEntries(const KivUpdatePackageEntries& entries, KivBasStringView target_directory) {
  if (entries.IsEmpty()) return BAS_OK;
  KivUpdatePackageAllowance allowance = KivUpdatePackageAllowance::ForOnePackage();
  KivBasResult result = target_directory.IsEmpty() ? BAS_OK : KivBasEnsureDirectory(target_directory);
  if (Succeeded(result)) result = AllowanceIn(target_directory, allowance);
  // The sizes that the directory gives bound what its files decode to, so a package that cannot fit writes nothing.
  uint64_t total = 0;
  for (const auto& entry : entries) total += entry->GetSize();
  if (Succeeded(result)) result = allowance.Covers(total);
  KivBasVector<KivUpdatePackageDecoders::File> files;
  if (Succeeded(result)) result = NewFilesFor(entries, target_directory, allowance, files);
  if (Failed(result)) {
    KIV_TRACE_ERROR(logger_, result, target_directory, total);
    return result;
  }

  // Each new file is complete before any old one is touched, so bad data or a full disk costs the user nothing.
  KivUpdatePackageDecoders::WriteAll({files.Data(), files.Size()});
  KivBasResult first_failure = BAS_OK;
  for (KivUpdatePackageDecoders::File& file : files) {
    KivBasString path;
    KivBasResult written = file.result;
    if (Succeeded(written)) written = KivBasPathCombine(target_directory, file.entry->GetName(), path);
    if (Succeeded(written)) written = PutInPlace(file.path, path);
    if (Succeeded(written)) continue;
    (void)KivBasDeleteFile(file.path);
    KIV_TRACE_ERROR(logger_, written, target_directory, file.entry->GetName());
    if (Succeeded(first_failure)) first_failure = written;
  }
  return first_failure;
}

// A scratch name in the folder for each entry, and its share of what the package may decode to.
KivBasResult KivUpdatePackage::NewFilesFor(const KivUpdatePackageEntries& entries, KivBasStringView target_directory,
                                           KivUpdatePackageAllowance& allowance,
                                           KivBasVector<KivUpdatePackageDecoders::File>& files) {
  KIV_TRY(files.Reserve(entries.Size()));
  for (const auto& entry : entries) {
    KivUpdatePackageDecoders::File file{.entry = entry.Get()};
    KIV_TRY(KivBasTempFilePathIn(target_directory, file.path));
    KIV_TRY(allowance.TakeShare(entry->GetSize(), file.allowance));
    KIV_TRY(files.PushBack(std::move(file)));
  }
  return BAS_OK;
}
