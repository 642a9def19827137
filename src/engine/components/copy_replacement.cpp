#include "engine/components/copy_replacement.h"

#include "api/json/text.h"
#include "api/product_name.h"
#include "api/setup_key.h"
#include "base/json/json_reader.h"
#include "base/json/variant.h"
#include "base/paths/path_checks.h"
#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"
#include "base/text/text_compare.h"
#include "engine/components/names.h"
#include "engine/components/protected_data.h"
#include "engine/resource_holder.h"
#include "engine/start_state.h"
#include "engine/variables.h"
#include "log/trace_failure.h"
#include "system/files/attributes.h"
#include "system/files/directory_enumerator.h"
#include "system/files/text_files.h"

namespace {

// Neither can end a product's name, nor the setup's folder.
constexpr KivBasStringView kStagedSuffix = L".new";
constexpr KivBasStringView kSavedSuffix = L".previous";
// In the backup folder, which only the worker writes. One replacement runs at a time, and the next start settles it.
constexpr KivBasStringView kJournalName = L"replacement.json";

constexpr KivBasStringView kFolder = L"folder";
constexpr KivBasStringView kProduct = L"product";
constexpr KivBasStringView kFiles = L"files";
constexpr KivBasStringView kBuilds = L"builds";
constexpr KivBasStringView kVersion = L"version";
constexpr KivBasStringView kAdded = L"added";

KivBasResult NameFoldersBeside(KivBasStringView folder, KivBasString& staged, KivBasString& saved) {
  KIV_TRY(staged.Concat(folder, kStagedSuffix));
  return saved.Concat(folder, kSavedSuffix);
}

KivBasResult JournalPath(KivSetupResourceHolder& context, KivBasString& path) {
  return context.GetVariables()->GetPath(svProductBackupDir, kJournalName, path);
}

// Only an answer of "not there" counts as one: what could not be looked at may be there, and going on as if it were not
// would move or delete on a guess.
KivBasResult IsThere(KivBasResult found, bool& there) {
  there = Succeeded(found);
  return there || found == BAS_E_FILE_NOT_FOUND || found == BAS_E_PATH_NOT_FOUND ? BAS_OK : found;
}

KivBasResult FileIsThere(KivBasStringView folder, KivBasStringView name, bool& there) {
  KivBasString path;
  KIV_TRY(KivBasPathCombine(folder, name, path));
  return IsThere(KivBasFileExists(path), there);
}

// A file that something still holds goes at the restart, and its folder with it. That is what becomes of the files of
// a bootstrap that waits for a newer one, so it is no fault.
void RemoveFolders(KivNamedLogger logger, KivSetupWorkerFileProxy& worker, KivBasStringView staged,
                   KivBasStringView saved) {
  for (const KivBasStringView folder : {staged, saved}) {
    const KivBasResult deleted = worker.DeleteTree(folder);
    if (Succeeded(deleted)) continue;
    if (deleted == BAS_E_SHARING_VIOLATION) {
      KIV_TRACE_INFO(logger, deleted, folder);
    } else {
      KIV_TRACE_WARN(logger, deleted, folder);
    }
    KIV_TRACE_IF_FAILED(logger, kWarn, worker.DeleteTreeAtReboot(folder), folder);
  }
}

// What a replacement is about to do: which files of which copy it renames, and which builds its record then names.
struct Journal {
  KivBasString folder;
  KivBasString product;
  KivBasStringVector files;
  KivBasStringMap<uint32_t> builds;
  KivBasString version;
  // The files that took the place of none in the copy. A journal of an earlier build does not list them.
  KivBasStringSet added;
  bool lists_added = false;

  KivBasResult ToText(KivBasString& text) const {
    KivBasVariantArray names, fresh;
    for (const KivBasString& file : files) KIV_TRY(names.PushBack(file.View()));
    for (const KivBasString& file : added) KIV_TRY(fresh.PushBack(file.View()));
    KivBasVariantObject components;
    for (const auto& [component, build] : builds) KIV_TRY(components.SetMember(component, build));
    KivBasVariantObject root;
    KIV_TRY(root.SetMember(kFolder, folder.View()));
    KIV_TRY(root.SetMember(kProduct, product.View()));
    KIV_TRY(root.SetMember(kFiles, std::move(names)));
    KIV_TRY(root.SetMember(kBuilds, std::move(components)));
    KIV_TRY(root.SetMember(kVersion, version.View()));
    KIV_TRY(root.SetMember(kAdded, std::move(fresh)));
    KivBasVariant document;
    KIV_TRY(document.SetObject(std::move(root)));
    return SetupJsonToAsciiText(document, text);
  }

  KivBasResult FromText(KivBasStringView text) {
    KivBasVariant document;
    KIV_TRY(KivBasJsonParseObject(text, document));
    const KivBasVariant& names = document[kFiles];
    const KivBasVariantObject* components = document[kBuilds].AsObject();
    if (!document[kFolder].IsString() || document[kFolder].Text().IsEmpty() || !document[kProduct].IsString() ||
        !names.IsArray() || !components || !document[kVersion].IsString())
      return BAS_E_INVALID_DATA;
    KIV_TRY(folder.Assign(document[kFolder].Text()));
    KIV_TRY(product.Assign(document[kProduct].Text()));
    KIV_TRY(version.Assign(document[kVersion].Text()));
    for (const KivBasVariant& name : *names.AsArray()) {
      if (!name.IsString() || !KivBasIsSafeRelativeName(name.Text())) return BAS_E_INVALID_DATA;
      KIV_TRY(files.PushBack(name.Text()));
    }
    for (const auto& [component, value] : *components) {
      uint32_t build = 0;
      KIV_TRY(value.Get(build));
      KIV_TRY(builds.Insert(component, build));
    }
    const KivBasVariant& fresh = document[kAdded];
    lists_added = !fresh.IsNull();
    if (!lists_added) return BAS_OK;
    if (!fresh.IsArray()) return BAS_E_INVALID_DATA;
    for (const KivBasVariant& name : *fresh.AsArray()) {
      if (!name.IsString() || !KivBasIsSafeRelativeName(name.Text())) return BAS_E_INVALID_DATA;
      if (!added.Contains(name.Text())) KIV_TRY(added.Insert(name.Text()));
    }
    return BAS_OK;
  }
};

// The renames of one replacement, in either direction. Each file moves by one rename, the worker is asked once for all
// the renames into one folder, and each direction can be taken again from wherever a run cut short left it: a file is
// moved only from where that direction still finds it.
class Swap {
 public:
  Swap(KivNamedLogger logger, KivSetupWorkerFileProxy& worker, const Journal& journal)
      : logger_(logger), worker_(worker), journal_(journal) {}

  KivBasResult Init() { return NameFoldersBeside(journal_.folder, staged_, saved_); }

  // The old files go beside before the new ones take their places. The worker is asked only for old files that are
  // there, so a first install asks for none.
  KivBasResult Forward() const {
    KivBasStringVector old_files, new_files;
    KivBasString path;
    for (const KivBasString& name : journal_.files) {
      bool staged = false, old = false;
      KIV_TRY_TRACED(logger_, FileIsThere(staged_, name, staged), name, staged_.View());
      if (!staged) continue;
      KIV_TRY(KivBasPathCombine(staged_, name, path));
      KIV_TRY(new_files.PushBack(path.View()));
      KIV_TRY_TRACED(logger_, FileIsThere(journal_.folder, name, old), name, journal_.folder.View());
      KIV_TRY(KivBasPathCombine(journal_.folder, name, path));
      if (old) KIV_TRY(old_files.PushBack(path.View()));
    }
    KIV_TRY(worker_.MoveFiles(old_files, saved_));
    return worker_.MoveFiles(new_files, journal_.folder);
  }

  // An old file that went beside comes back, and a new one that took the place of none goes. An old file that an undo
  // cut short has put back already is neither beside nor among the added ones, so it stays.
  KivBasResult Back() const {
    bool staged_there = false;
    KIV_TRY_TRACED(logger_, IsThere(KivBasDirectoryExists(staged_), staged_there), staged_.View());
    KivBasStringVector old_files;
    KivBasString path;
    KivBasResult result = BAS_OK;
    for (const KivBasString& name : journal_.files) {
      bool saved = false, staged = true;
      KivBasResult step = FileIsThere(saved_, name, saved);
      if (Succeeded(step) && saved) {
        if (Succeeded(step = KivBasPathCombine(saved_, name, path))) step = old_files.PushBack(path.View());
      } else if (Succeeded(step) && MayBeAdded(name, staged_there) &&
                 Succeeded(step = FileIsThere(staged_, name, staged)) && !staged) {
        if (Succeeded(step = KivBasPathCombine(journal_.folder, name, path)))
          step = worker_.DeleteFile(path, KivSetupDeleteTime::kNow);
      }
      KIV_TRACE_IF_FAILED(logger_, kError, step, name, journal_.folder);
      if (Failed(step) && Succeeded(result)) result = step;
    }
    const KivBasResult moved = worker_.MoveFiles(old_files, journal_.folder);
    if (Failed(moved) && Succeeded(result)) result = moved;
    KIV_TRACE_INFO(logger_, journal_.product, journal_.folder, journal_.files.Size());
    return result;
  }

  void RemoveFoldersBeside() const { RemoveFolders(logger_, worker_, staged_, saved_); }

 private:
  // Whether a new file that is no longer among the staged ones, and so in the copy, was added there. The journal lists
  // those; in one of an earlier build each such file counts, unless the staged folder is gone, which leaves nothing to
  // tell.
  bool MayBeAdded(KivBasStringView name, bool staged_there) const {
    return journal_.lists_added ? journal_.added.Contains(name) : staged_there;
  }

  const KivNamedLogger logger_;
  KivSetupWorkerFileProxy& worker_;
  const Journal& journal_;
  KivBasString staged_;
  KivBasString saved_;
};

KivBasResult WriteVersion(KivSetupResourceHolder& context, KivNamedLogger logger, KivBasStringView version) {
  if (version.IsEmpty()) return BAS_OK;
  KivBasString path;
  KIV_TRY(KivBasPathJoin({kSetupKeyPath, kSetupValueVersion}, path));
  KivSetupWorkerRequestProxy registry(logger, context.GetMessageRouter());
  KIV_TRY_TRACED(logger, registry.SetRegistryValue(HKEY_LOCAL_MACHINE, path, version), version);
  return BAS_OK;
}

// The record is saved after the last rename, so a record that names the new builds says that all of them were done.
bool IsRecorded(const Journal& journal, const KivSetupPackageCfgReader& record) {
  KivBasStringMap<uint32_t> recorded;
  if (Failed(record.GetComponents(journal.product, recorded))) return false;
  for (const auto& [component, build] : journal.builds) {
    const uint32_t* has = recorded.FindValue(component);
    if (!has || *has != build) return false;
  }
  return true;
}

KivBasResult ReloadRecord(KivSetupResourceHolder& context, KivNamedLogger logger) {
  KivBasString path;
  KIV_TRY(SetupApiGetBackupPackageCfgPath(*context.GetVariables(), path));
  return SetupLoadBackupRecord(*context.GetBackupPackageCfgReader(), path, logger);
}

// The worker renames and deletes in the folder that a journal names, and beside it, with administrator rights. The
// setup replaces files only in its own folder, below the install base that it recorded or is installing to, and in the
// copy of the product that the journal names.
KivBasResult IsCopyOfTheSetup(KivSetupResourceHolder& context, const Journal& journal, bool& known) {
  known = false;
  KivBasString folder;
  if (!journal.product.IsEmpty()) {
    if (Failed(SetupCheckProductName(journal.product))) return BAS_OK;
    KIV_TRY(context.GetVariables()->GetPath(svProductBackupDir, journal.product, folder));
    known = KivBasEqualsNoCase(folder, journal.folder);
    return BAS_OK;
  }
  KIV_TRY(context.GetVariables()->GetPath(svInstallBaseDir, kInstalledSetupFolder, folder));
  known = KivBasEqualsNoCase(folder, journal.folder);
  KivBasString base;
  if (known || Failed(SetupReadInstalledValue(kSetupValueCopyBasePath, base))) return BAS_OK;
  KIV_TRY(KivBasPathJoin({base, kInstalledSetupFolder}, folder));
  known = KivBasEqualsNoCase(folder, journal.folder);
  return BAS_OK;
}

}  // namespace

KivBasResult SetupListFoldersBesideCopy(KivBasStringView folder, KivBasStringVector& folders) {
  KivBasString staged, saved;
  KIV_TRY(NameFoldersBeside(folder, staged, saved));
  KIV_TRY(folders.PushBack(std::move(staged)));
  return folders.PushBack(std::move(saved));
}

KivBasResult SetupFindReplacementJournal(KivSetupResourceHolder& context, KivNamedLogger logger, bool& found) {
  found = false;
  KivBasString path;
  KIV_TRY(JournalPath(context, path));
  // Most starts find none, and judging reads each folder's security.
  if (const KivBasResult there = KivBasFileExists(path); there == BAS_E_FILE_NOT_FOUND || there == BAS_E_PATH_NOT_FOUND)
    return BAS_OK;
  const KivBasResult judged = SetupJudgeProtectedData(path, logger);
  found = Succeeded(judged);
  return judged == BAS_E_FILE_NOT_FOUND ? BAS_OK : judged;
}

KivBasResult SetupSettleReplacement(KivSetupResourceHolder& context, KivNamedLogger logger) {
  KivBasString path;
  KIV_TRY(JournalPath(context, path));
  KivSetupWorkerFileProxy worker(logger, context.GetMessageRouter());
  KivBasString text;
  // One that cannot be read now may be read by the next start, and it alone says what is to be done.
  KIV_TRY_TRACED(logger, KivBasReadTextFile(path, text), path);
  Journal journal;
  if (const KivBasResult parsed = journal.FromText(text); Failed(parsed)) {
    // The worker writes it whole, so this one says nothing that could be done.
    KIV_TRACE_ERROR(logger, parsed, path);
    return worker.DeleteFile(path, KivSetupDeleteTime::kNow);
  }
  bool known = false;
  KIV_TRY(IsCopyOfTheSetup(context, journal, known));
  if (!known) {
    // No replacement of the setup's was ever to be done there.
    KIV_TRACE_ERROR(logger, BAS_E_INVALID_DATA, path, journal.folder.View(), journal.product.View());
    return worker.DeleteFile(path, KivSetupDeleteTime::kNow);
  }
  // A component left out for a missing file may be back.
  KIV_TRY_TRACED(logger, ReloadRecord(context, logger));
  Swap swap(logger, worker, journal);
  KIV_TRY(swap.Init());
  const bool recorded = IsRecorded(journal, *context.GetBackupPackageCfgReader());
  KIV_TRACE_INFO(logger, journal.product, journal.folder, recorded);
  if (recorded) {
    KIV_TRY(swap.Forward());
    KIV_TRY(WriteVersion(context, logger, journal.version));
  } else {
    KIV_TRY(swap.Back());
  }
  KIV_TRY_TRACED(logger, worker.DeleteFile(path, KivSetupDeleteTime::kNow), path);
  swap.RemoveFoldersBeside();
  return ReloadRecord(context, logger);
}

KivBasResult SetupRemoveUnrecordedCopies(KivSetupResourceHolder& context, KivNamedLogger logger) {
  KivBasString journal;
  KIV_TRY(JournalPath(context, journal));
  bool journal_there = true;
  KIV_TRY_TRACED(logger, IsThere(KivBasFileExists(journal), journal_there), journal);
  if (journal_there) return BAS_OK;
  const KivSetupPackageCfgReader& record = *context.GetBackupPackageCfgReader();
  // A copy that the record here lacks may be named in the file all the same.
  if (!record.ListsTheFile()) return BAS_OK;
  KivBasStringVector recorded;
  KIV_TRY(record.GetProductNames(recorded));
  KivBasString backup;
  KIV_TRY(context.GetVariables()->GetString(svProductBackupDir, backup));
  KivBasStringVector unrecorded;
  const KivBasResult listed = KivBasForEachDirectoryEntry(
      backup, L"*", KivBasEntryFilter::kDirectories, [&](const KivBasDirectoryEntry& entry) -> KivBasResult {
        KivBasStringView product = entry.GetName();
        for (const KivBasStringView suffix : {kStagedSuffix, kSavedSuffix}) {
          if (KivBasEndsWithNoCase(product, suffix)) product = product.Left(product.Length() - suffix.Length());
        }
        for (const KivBasString& name : recorded) {
          if (KivBasEqualsNoCase(name, product)) return BAS_OK;
        }
        KivBasString path;
        KIV_TRY(entry.GetFullPath(path));
        return unrecorded.PushBack(std::move(path));
      });
  bool backup_there = false;
  KIV_TRY_TRACED(logger, IsThere(listed, backup_there), backup.View());
  KivSetupWorkerFileProxy worker(logger, context.GetMessageRouter());
  for (const KivBasString& folder : unrecorded) {
    KIV_TRACE_INFO(logger, folder);
    KIV_TRACE_IF_FAILED(logger, kWarn, worker.DeleteTree(folder), folder);
  }
  return BAS_OK;
}

KivSetupCopyReplacement::KivSetupCopyReplacement(KivNamedLogger logger, KivSetupResourceHolder& context,
                                                 KivBasStringView product, KivBasStringView folder)
    : logger_(logger),
      context_(context),
      product_(product),
      folder_(folder),
      worker_(logger, context.GetMessageRouter()) {}

KivSetupCopyReplacement::~KivSetupCopyReplacement() {
  if (!staged_folder_.IsEmpty() && !journal_written_) RemoveFolders(logger_, worker_, staged_folder_, saved_folder_);
}

// What an earlier run left beside the copy is of no use: the record names only what is in the copy itself, and a run
// that was cut short in the middle was settled as the setup started.
KivBasResult KivSetupCopyReplacement::Begin() {
  KivBasString staged, saved;
  KIV_TRY(NameFoldersBeside(folder_, staged, saved));
  staged_folder_ = std::move(staged);
  saved_folder_ = std::move(saved);
  KIV_TRY_TRACED(logger_, worker_.DeleteTree(staged_folder_), staged_folder_.View());
  KIV_TRY_TRACED(logger_, worker_.DeleteTree(saved_folder_), saved_folder_.View());
  return BAS_OK;
}

KivBasResult KivSetupCopyReplacement::Add(KivBasStringView component, uint32_t build, const KivBasStringVector& paths) {
  if (staged_folder_.IsEmpty()) KIV_TRY(Begin());
  // The old file goes once the replacement is done, so a new one that takes its place must be on the disk by then. One
  // that only takes a free name is not flushed: where it never arrives, nothing was lost.
  KivBasStringVector replacing, fresh;
  for (const KivBasString& path : paths) {
    const KivBasStringView name = KivBasPathFileNameOf(path);
    bool replaces = false;
    KIV_TRY_TRACED(logger_, FileIsThere(folder_, name, replaces), path);
    replaces_ = replaces_ || replaces;
    KIV_TRY((replaces ? replacing : fresh).PushBack(path.View()));
    if (!replaces && !fresh_names_.Contains(name)) KIV_TRY(fresh_names_.Insert(name));
  }
  KIV_TRY(worker_.CopyFiles(replacing, staged_folder_, KivSetupCopyMode::kOverwrite, KivSetupFlush::kBeforeItsName));
  KIV_TRY(worker_.CopyFiles(fresh, staged_folder_, KivSetupCopyMode::kOverwrite, KivSetupFlush::kWhereItReplaces));
  KivSetupPackageComponent record{build};
  for (const KivBasString& path : paths) {
    const KivBasStringView name = KivBasPathFileNameOf(path);
    KIV_TRY(record.files.PushBack(name));
    if (!names_.Contains(name)) KIV_TRY(names_.Insert(name));
  }
  return added_.Insert(component, std::move(record));
}

// Until the journal is on the disk nothing has changed; from then on a run that ends settles what it names.
KivBasResult KivSetupCopyReplacement::Commit() {
  if (added_.IsEmpty()) return BAS_OK;
  KIV_TRACE_INFO(logger_, product_, folder_, added_.Size());
  Journal journal;
  KIV_TRY(journal.folder.Assign(folder_));
  KIV_TRY(journal.product.Assign(product_));
  KIV_TRY(journal.version.Assign(version_));
  for (const KivBasString& name : names_) KIV_TRY(journal.files.PushBack(name.View()));
  for (const auto& [component, added] : added_) KIV_TRY(journal.builds.Insert(component, added.build));
  for (const KivBasString& name : fresh_names_) KIV_TRY(journal.added.Insert(name.View()));
  journal.lists_added = true;
  KivBasString text, path;
  KIV_TRY(journal.ToText(text));
  KIV_TRY(JournalPath(context_, path));
  Swap swap(logger_, worker_, journal);
  KIV_TRY(swap.Init());
  // Where an old file is to go aside, a journal lost to a power cut would leave the copy a mix that nothing describes.
  KIV_TRY_TRACED(
      logger_,
      worker_.WriteTextFile(path, text, replaces_ ? KivSetupFlush::kBeforeItsName : KivSetupFlush::kWhereItReplaces),
      path);
  journal_written_ = true;

  KivBasResult result = swap.Forward();
  if (Succeeded(result)) result = Record();
  if (Failed(result)) {
    // A worker that is gone can put nothing back: the journal stays for the next start.
    if (Failed(swap.Back())) return result;
  } else {
    KIV_TRY(WriteVersion(context_, logger_, version_));
  }
  KIV_TRY_TRACED(logger_, worker_.DeleteFile(path, KivSetupDeleteTime::kNow), path);
  journal_written_ = false;
  return result;
}

KivBasResult KivSetupCopyReplacement::Record() {
  KivSetupPackageCfgReader& record = *context_.GetBackupPackageCfgReader();
  KivSetupComponentMap before;
  KIV_TRY(record.GetProduct(product_, before));
  KivBasResult result = BAS_OK;
  for (const auto& [component, added] : added_) {
    if (Failed(result = record.SetComponent(product_, component, added.build, added.files))) break;
  }
  if (Succeeded(result)) result = record.Save();
  if (Failed(result)) {
    KIV_TRACE_ERROR(logger_, result, product_);
    KIV_TRACE_IF_FAILED(logger_, kError, record.RestoreProduct(product_, std::move(before)), product_);
  }
  return result;
}
