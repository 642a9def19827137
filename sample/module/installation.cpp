#include "installation.h"

#include "api/setup_key.h"
#include "base/format/number_parser.h"
#include "base/outcomes.h"
#include "base/paths/path_combine.h"
#include "system/files/directory_enumerator.h"
#include "system/files/text_files.h"
#include "system/registry/key.h"

namespace {

constexpr KivBasStringView kProductsKey = L"SOFTWARE\\KIV\\Products";
constexpr KivBasStringView kDirValue = L"Dir";
constexpr KivBasStringView kFilesValue = L"Files";
// Written once the files are in place, just before the version.
constexpr KivBasStringView kBuildValue = L"Build";
// Written last: a product that has it is installed.
constexpr KivBasStringView kVersionValue = L"Version";
constexpr KivBasStringView kVersionFile = L"version.txt";
// It follows each name in the value "Files", and no file name can hold it.
constexpr wchar_t kNameEnd = L'|';
constexpr uint32_t kDecimalRadix = 10;

KivBasResult ReadRecord(KivBasStringView product, KivBasStringView name, KivBasString& text) {
  KivBasString path;
  KIV_TRY(KivBasPathJoin({kProductsKey, product}, path));
  KivBasRegKey key(HKEY_LOCAL_MACHINE);
  return key.ReadSubkeyString(path, name, KivBasRegViewIfAny(KivBasRegOptions::kView64), text);
}

bool IsEmptyFolder(KivBasStringView folder) {
  KivBasDirectoryEnumerator entries;
  return Succeeded(entries.Open(folder, {}, KivBasEntryFilter::kChildren)) && !entries.HasCurrent();
}

}  // namespace

KivBasResult KivSampleInstallation::ReadVersion(KivBasStringView product, KivBasString& version) {
  return ReadRecord(product, kVersionValue, version);
}

uint32_t KivSampleInstallation::ReadBuild(KivBasStringView product) {
  KivBasString text;
  uint32_t build = 0;
  if (Failed(ReadRecord(product, kBuildValue, text)) || Failed(KivBasParseUInt32(text, build, kDecimalRadix))) return 0;
  return build;
}

KivBasResult KivSampleInstallation::Deploy(KivBasStringView source, uint32_t build, const std::atomic<bool>& canceled) {
  KivBasString version;
  const bool was_installed = Succeeded(ReadVersion(product_, version));
  KIV_TRY(Load());
  const KivBasResult result = Replace(source, build, canceled);
  if (Failed(result) && !was_installed) KIV_TRACE_IF_FAILED(logger_, kError, Remove(), product_);
  return result;
}

KivBasResult KivSampleInstallation::Remove() {
  KIV_TRY(Load());
  KIV_TRY(DeleteAllBut({}));
  if (IsEmptyFolder(folder_)) KIV_TRY(files_.DeleteTree(folder_));
  KivBasString key;
  KIV_TRY(KivBasPathJoin({kProductsKey, product_}, key));
  return registry_.DeleteRegistryKey(HKEY_LOCAL_MACHINE, key);
}

KivBasResult KivSampleInstallation::Load() {
  names_.Clear();
  if (Failed(ReadRecord(product_, kDirValue, folder_))) {
    // The setup records the folder that the user chose before it runs the first product.
    KIV_TRY(SetupReadInstalledValue(kSetupValueInstallBasePath, folder_));
    return KivBasPathAppendComponent(product_, folder_);
  }
  KivBasString list;
  if (Failed(ReadRecord(product_, kFilesValue, list))) return BAS_OK;
  for (size_t start = 0, end = 0; (end = list.FindChar(kNameEnd, start)) != kKivBasNotFound; start = end + 1) {
    KIV_TRY(names_.Insert(list.Mid(start, end - start)));
  }
  return BAS_OK;
}

KivBasResult KivSampleInstallation::Replace(KivBasStringView source, uint32_t build,
                                            const std::atomic<bool>& canceled) {
  KivBasString path;
  KivBasString version;
  KIV_TRY(KivBasPathJoin({source, kVersionFile}, path));
  KIV_TRY(KivBasReadTextFile(path, version));
  version.Trim();

  Names brought;
  KIV_TRY(KivBasForEachDirectoryEntry(source, {}, KivBasEntryFilter::kFiles, [&](const KivBasDirectoryEntry& entry) {
    return brought.Insert(entry.GetName());
  }));
  KIV_TRY(DeleteAllBut(brought));

  // The record names each file before it exists, so a removal finds them all wherever this run is cut short.
  names_ = std::move(brought);
  KIV_TRY(RecordFiles());
  // One request for all of them: the worker opens and checks the folder once, and each request costs a round trip.
  KivBasStringVector paths;
  for (const KivBasString& name : names_) {
    KivBasString file;
    KIV_TRY(KivBasPathJoin({source, name}, file));
    KIV_TRY(paths.PushBack(std::move(file)));
  }
  if (canceled) return BAS_E_ABORTED;
  KIV_TRY(files_.CopyFiles(paths, folder_, KivSetupCopyMode::kOverwriteOrMoveAside));
  KIV_TRY(RecordBuild(build));
  return Record(kVersionValue, version);
}

// The engine keeps a copy of the build that this names for repairs, so an old build number must not outlive its files.
KivBasResult KivSampleInstallation::RecordBuild(uint32_t build) {
  if (build != 0) {
    KivBasString text;
    KIV_TRY(text.Format(L"%u", build));
    return Record(kBuildValue, text);
  }
  KivBasString path;
  KIV_TRY(KivBasPathJoin({kProductsKey, product_, kBuildValue}, path));
  return KivBasForgiveNotThere(registry_.DeleteRegistryValue(HKEY_LOCAL_MACHINE, path));
}

KivBasResult KivSampleInstallation::DeleteAllBut(const Names& kept) {
  KivBasString path;
  for (const KivBasString& name : names_) {
    if (kept.Find(name)) continue;
    KIV_TRY(KivBasPathJoin({folder_, name}, path));
    if (Succeeded(files_.DeleteFile(path, KivSetupDeleteTime::kNow))) continue;
    KIV_TRY(KivBasForgiveNotThere(files_.DeleteFile(path, KivSetupDeleteTime::kAtReboot)));
    needs_restart_ = true;
  }
  return BAS_OK;
}

KivBasResult KivSampleInstallation::RecordFiles() {
  KivBasString list;
  for (const KivBasString& name : names_) KIV_TRY(list.Append(name, kNameEnd));
  KIV_TRY(Record(kDirValue, folder_));
  return Record(kFilesValue, list);
}

KivBasResult KivSampleInstallation::Record(KivBasStringView name, KivBasStringView text) {
  KivBasString path;
  KIV_TRY(KivBasPathJoin({kProductsKey, product_, name}, path));
  return registry_.SetRegistryValue(HKEY_LOCAL_MACHINE, path, text);
}
