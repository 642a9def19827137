#include "engine/components/copy_replacement.h"

#include "api/json/text.h"
#include "api/product_name.h"
#include "api/replaced_folder.h"
#include "api/setup_key.h"
#include "api/worker/command_line.h"
#include "base/json/json_reader.h"
#include "base/json/variant.h"
#include "base/outcomes.h"
#include "base/paths/path_checks.h"
#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"
#include "base/text/text_compare.h"
#include "engine/components/names.h"
#include "engine/components/protected_data.h"
#include "engine/components/version_data.h"
#include "engine/resource_holder.h"
#include "engine/start_state.h"
#include "engine/variables.h"
#include "log/trace_failure.h"
#include "system/files/attributes.h"
#include "system/files/directory_enumerator.h"

namespace {

// In the backup folder, which only the worker writes. One replacement runs at a time, and the next start settles it.
constexpr KivBasStringView kJournalName = L"replacement.json";

constexpr KivBasStringView kFolder = L"folder";
constexpr KivBasStringView kProduct = L"product";
constexpr KivBasStringView kFiles = L"files";
constexpr KivBasStringView kBuilds = L"builds";
constexpr KivBasStringView kVersion = L"version";
constexpr KivBasStringView kComponents = L"components";
constexpr KivBasStringView kAdded = L"added";

KivBasResult JournalPath(KivSetupResourceHolder& context, KivBasString& path) {
  return context.GetVariables()->GetPath(svProductBackupDir, kJournalName, path);
}

// Only an answer of "not there" counts as one: what could not be looked at may be there, and going on as if it were not
// would move or delete on a guess.
KivBasResult IsThere(KivBasResult found, bool& there) {
  there = Succeeded(found);
  return there || KivBasIsNotThere(found) ? BAS_OK : found;
}

KivBasResult FileIsThere(KivBasStringView folder, KivBasStringView name, bool& there) {
  KivBasString path;
  KIV_TRY(KivBasPathCombine(folder, name, path));
  return IsThere(KivBasFileExists(path), there);
}

// A file that something still holds goes at the restart, and its folder with it. That is what becomes of the files of
// a bootstrap that waits for a newer one, so it is no fault.
void RemoveFolder(KivNamedLogger logger, KivSetupWorkerFileProxy& worker, KivBasStringView folder) {
  const KivBasResult deleted = worker.DeleteTree(folder);
  if (Succeeded(deleted)) return;
  if (KivBasIsInUse(deleted)) {
    KIV_TRACE_INFO(logger, deleted, folder);
  } else {
    KIV_TRACE_WARN(logger, deleted, folder);
  }
  KIV_TRACE_IF_FAILED(logger, kWarn, KivBasForgiveNotThere(worker.DeleteTreeAtReboot(folder)), folder);
}

void RemoveFolders(KivNamedLogger logger, KivSetupWorkerFileProxy& worker, KivBasStringView staged,
                   KivBasStringView saved) {
  for (const KivBasStringView folder : {staged, saved}) RemoveFolder(logger, worker, folder);
}

KivBasResult AddIfThere(KivBasStringView folder, KivBasStringVector& folders) {
  bool there = false;
  KIV_TRY(IsThere(KivBasDirectoryExists(folder), there));
  return there ? folders.PushBack(folder) : BAS_OK;
}

KivBasResult ToArray(const KivBasStringVector& texts, KivBasVariantArray& array) {
  for (const KivBasString& text : texts) KIV_TRY(array.PushBack(text.View()));
  return BAS_OK;
}

KivBasResult FromArray(const KivBasVariant& array, KivBasStringVector& texts) {
  if (!array.IsArray()) return BAS_E_INVALID_DATA;
  for (const KivBasVariant& name : *array.AsArray()) {
    if (!name.IsString() || !KivBasIsSafeRelativeName(name.Text())) return BAS_E_INVALID_DATA;
    KIV_TRY(texts.PushBack(name.Text()));
  }
  return BAS_OK;
}

// What a replacement is about to do: which files of which copy it renames, in their order, and what its record then
// names. The rename of the last file is the point of no return.
struct Journal {
  KivBasString folder;
  KivBasString product;
  KivBasStringVector files;
  KivBasStringMap<uint32_t> builds;
  // The files of each component, for a start that records what the replacement went on to do. An older setup's
  // journal has none, and its record alone tells which way it goes.
  KivSetupComponentMap components;
  KivBasString version;
  // The files that took the place of none in the copy. A journal of an earlier build does not list them.
  KivBasStringSet added;
  bool lists_added = false;

  KivBasResult ToText(KivBasString& text) const {
    KivBasVariantArray names;
    KIV_TRY(ToArray(files, names));
    KivBasVariantObject built;
    for (const auto& [component, build] : builds) KIV_TRY(built.SetMember(component, build));
    KivBasVariantObject listed;
    for (const auto& [component, record] : components) {
      KivBasVariantArray its_files;
      KIV_TRY(ToArray(record.files, its_files));
      KIV_TRY(listed.SetMember(component, std::move(its_files)));
    }
    KivBasVariantArray fresh;
    for (const KivBasString& file : added) KIV_TRY(fresh.PushBack(file.View()));
    KivBasVariantObject root;
    KIV_TRY(root.SetMember(kFolder, folder.View()));
    KIV_TRY(root.SetMember(kProduct, product.View()));
    KIV_TRY(root.SetMember(kFiles, std::move(names)));
    KIV_TRY(root.SetMember(kBuilds, std::move(built)));
    KIV_TRY(root.SetMember(kComponents, std::move(listed)));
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
    KIV_TRY(FromArray(names, files));
    for (const auto& [component, value] : *components) {
      uint32_t build = 0;
      KIV_TRY(value.Get(build));
      KIV_TRY(builds.Insert(component, build));
    }
    const KivBasVariant& listed = document[kComponents];
    if (!listed.IsNull()) {
      if (!listed.AsObject()) return BAS_E_INVALID_DATA;
      for (const auto& [component, value] : *listed.AsObject()) {
        const uint32_t* build = builds.FindValue(component);
        if (!build) return BAS_E_INVALID_DATA;
        KivSetupPackageComponent record{*build};
        KIV_TRY(FromArray(value, record.files));
        KIV_TRY(this->components.Insert(component, std::move(record)));
      }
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

// Whether the last file has taken its place: then only forward is left. A staged folder that is gone was removed
// after the journal's end was settled, and the record tells which way that went.
KivBasResult IsPastItsLastRename(const Journal& journal, KivBasStringView staged, bool& past) {
  past = false;
  bool there = false;
  if (journal.files.IsEmpty()) return BAS_OK;
  KIV_TRY(IsThere(KivBasDirectoryExists(staged), there));
  if (!there) return BAS_OK;
  KIV_TRY(FileIsThere(staged, journal.files.Back(), there));
  past = !there;
  return BAS_OK;
}

// The renames of one replacement, in either direction. Each file moves by one rename, the worker is asked once for all
// the renames into one folder, and each direction can be taken again from wherever a run cut short left it: a file is
// moved only from where that direction still finds it. The last file replaces its old one in one rename, which is the
// point of no return: before it the old file is in the copy, after it the new one.
class Swap {
 public:
  Swap(KivNamedLogger logger, KivSetupWorkerFileProxy& worker, const Journal& journal)
      : logger_(logger), worker_(worker), journal_(journal) {}

  KivBasResult Init() { return SetupNameFoldersBeside(journal_.folder, staged_, saved_); }

  KivBasResult IsPastLastRename(bool& past) const { return IsPastItsLastRename(journal_, staged_, past); }

  // The old files go beside before the new ones take their places, but for the last, which replaces its old one. The
  // worker is asked only for old files that are there, so a first install asks for none.
  KivBasResult Forward() const {
    KivBasStringVector old_files, new_files;
    KivBasString path;
    for (size_t index = 0; index < journal_.files.Size(); ++index) {
      const KivBasString& name = journal_.files[index];
      bool staged = false, old = false;
      KIV_TRY_TRACED(logger_, FileIsThere(staged_, name, staged), name, staged_.View());
      if (!staged) continue;
      KIV_TRY(KivBasPathCombine(staged_, name, path));
      KIV_TRY(new_files.PushBack(path.View()));
      if (IsLastFile(index)) continue;
      KIV_TRY_TRACED(logger_, FileIsThere(journal_.folder, name, old), name, journal_.folder.View());
      KIV_TRY(KivBasPathCombine(journal_.folder, name, path));
      if (old) KIV_TRY(old_files.PushBack(path.View()));
    }
    KIV_TRY(worker_.MoveFiles(old_files, saved_));
    const KivBasResult moved = worker_.MoveFiles(new_files, journal_.folder);
    if (!KivBasIsInUse(moved) || !OnlyLastIsStaged()) return moved;
    // The program that runs the update is the one replaced, which the worker answers as in use: it goes beside first,
    // and the next start of the copy's folder between the two renames finds no program there.
    KIV_TRACE_INFO(logger_, moved, journal_.files.Back());
    KivBasStringVector last;
    KIV_TRY(KivBasPathCombine(journal_.folder, journal_.files.Back(), path));
    KIV_TRY(last.PushBack(path.View()));
    KIV_TRY(worker_.MoveFiles(last, saved_));
    last.Clear();
    KIV_TRY(last.PushBack(new_files.Back().View()));
    return worker_.MoveFiles(last, journal_.folder);
  }

  // Whether the worker stopped at the last file, having renamed all the others into the copy.
  bool OnlyLastIsStaged() const {
    for (size_t index = 0; index < journal_.files.Size(); ++index) {
      bool staged = false;
      if (Failed(FileIsThere(staged_, journal_.files[index], staged)) || staged != IsLastFile(index)) return false;
    }
    return true;
  }

  // What was renamed in the copy and both folders beside is on the disk, before what follows it can be.
  KivBasResult Flush() const {
    KivBasStringVector folders;
    KIV_TRY(folders.PushBack(journal_.folder.View()));
    KIV_TRY(folders.PushBack(staged_.View()));
    KIV_TRY(folders.PushBack(saved_.View()));
    return worker_.Flush(folders);
  }

  // An old file that went beside comes back, and a new one that took the place of none goes. An old file that an undo
  // cut short has put back already is neither beside nor among the added ones, so it stays.
  KivBasResult Back() const {
    bool staged_there = false;
    KIV_TRY_TRACED(logger_, IsThere(KivBasDirectoryExists(staged_), staged_there), staged_.View());
    KivBasStringVector old_files;
    KivBasResult result = BAS_OK;
    for (const KivBasString& name : journal_.files) {
      const KivBasResult step = TakeBack(name, staged_there, old_files);
      KIV_TRACE_IF_FAILED(logger_, kError, step, name, journal_.folder);
      if (Failed(step) && Succeeded(result)) result = step;
    }
    const KivBasResult moved = worker_.MoveFiles(old_files, journal_.folder);
    if (Failed(moved) && Succeeded(result)) result = moved;
    KIV_TRACE_INFO(logger_, journal_.product, journal_.folder, journal_.files.Size());
    return result;
  }

  KivBasStringView staged() const { return staged_; }

  void RemoveFoldersBeside() const { RemoveFolders(logger_, worker_, staged_, saved_); }

 private:
  // Lists the old file of the name for its way back where it went beside, or deletes the new one where it took the
  // place of none and is in the copy.
  KivBasResult TakeBack(KivBasStringView name, bool staged_there, KivBasStringVector& old_files) const {
    bool saved = false;
    KIV_TRY(FileIsThere(saved_, name, saved));
    KivBasString path;
    if (saved) {
      KIV_TRY(KivBasPathCombine(saved_, name, path));
      return old_files.PushBack(path.View());
    }
    if (!MayBeAdded(name, staged_there)) return BAS_OK;
    bool staged = false;
    KIV_TRY(FileIsThere(staged_, name, staged));
    if (staged) return BAS_OK;
    KIV_TRY(KivBasPathCombine(journal_.folder, name, path));
    return worker_.DeleteFile(path, KivSetupDeleteTime::kNow);
  }

  // Whether a new file that is no longer among the staged ones, and so in the copy, was added there. The journal lists
  // those; in one of an earlier build each such file counts, unless the staged folder is gone, which leaves nothing to
  // tell.
  bool MayBeAdded(KivBasStringView name, bool staged_there) const {
    return journal_.lists_added ? journal_.added.Contains(name) : staged_there;
  }

  // The one that replaces its old file in one rename.
  bool IsLastFile(size_t index) const { return index + 1 == journal_.files.Size(); }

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

// The backup folder holds the journal and the record, and the setup's key its Version.
KivBasResult FlushBackupFolderAnd(KivSetupResourceHolder& context, KivNamedLogger logger,
                                  KivSetupWorkerFileProxy& worker, const KivBasStringVector& keys) {
  KivBasString folder;
  KIV_TRY(context.GetVariables()->GetString(svProductBackupDir, folder));
  KivBasStringVector folders;
  KIV_TRY(folders.PushBack(std::move(folder)));
  KIV_TRY_TRACED(logger, worker.Flush(folders, keys));
  return BAS_OK;
}

// The journal's name is on the disk before the first rename that it describes.
KivBasResult FlushJournalName(KivSetupResourceHolder& context, KivNamedLogger logger, KivSetupWorkerFileProxy& worker) {
  return FlushBackupFolderAnd(context, logger, worker, {});
}

// The journal says what is to be done until the record, its folder and the setup's Version, where `version` was
// written, are on the disk: its delete must not outlast them in a power cut.
KivBasResult FlushRecordAndVersion(KivSetupResourceHolder& context, KivNamedLogger logger,
                                   KivSetupWorkerFileProxy& worker, KivBasStringView version) {
  KivBasStringVector keys;
  if (!version.IsEmpty()) KIV_TRY(keys.PushBack(kSetupKeyPath));
  return FlushBackupFolderAnd(context, logger, worker, keys);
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

// Saves the components in the record, or leaves it as it was.
KivBasResult Record(KivSetupResourceHolder& context, KivNamedLogger logger, KivBasStringView product,
                    const KivSetupComponentMap& components) {
  KivSetupPackageCfgReader& record = *context.GetBackupPackageCfgReader();
  KivSetupComponentMap before;
  KIV_TRY(record.GetProduct(product, before));
  KivBasResult result = BAS_OK;
  for (const auto& [component, added] : components) {
    if (Failed(result = record.SetComponent(product, component, added.build, added.files))) break;
  }
  if (Succeeded(result)) result = record.Save();
  if (Failed(result)) {
    KIV_TRACE_ERROR(logger, result, product);
    KIV_TRACE_IF_FAILED(logger, kError, record.RestoreProduct(product, std::move(before)), product);
  }
  return result;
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
  if (known || Failed(SetupReadSetupKeyValue(kSetupValueCopyBasePath, base))) return BAS_OK;
  KIV_TRY(KivBasPathJoin({base, kInstalledSetupFolder}, folder));
  known = KivBasEqualsNoCase(folder, journal.folder);
  return BAS_OK;
}

// One that cannot be read now may be read by the next start, and it alone says what is to be done. One that the
// worker could not have written whole says nothing.
KivBasResult ReadJournal(KivSetupResourceHolder& context, KivNamedLogger logger, KivBasString& path, Journal& journal,
                         bool& says_nothing) {
  says_nothing = false;
  KIV_TRY(JournalPath(context, path));
  KivBasString text;
  KIV_TRY_TRACED(logger, SetupReadProtectedText(path, text, logger), path);
  const KivBasResult parsed = journal.FromText(text);
  KIV_TRACE_IF_FAILED(logger, kError, parsed, path);
  says_nothing = Failed(parsed);
  return parsed;
}

// Past its point of no return a replacement goes forward: where the record does not name the new builds yet, the
// journal's own list of them does.
KivBasResult GoesForward(const Journal& journal, KivBasStringView staged, const KivSetupPackageCfgReader& record,
                         bool& forward, bool& recorded) {
  recorded = IsRecorded(journal, record);
  forward = recorded;
  if (forward || journal.components.IsEmpty()) return BAS_OK;
  return IsPastItsLastRename(journal, staged, forward);
}

bool SameFolder(KivBasStringView one, KivBasStringView other) {
  return KivBasEqualsNoCase(one.TrimmedRight(L"\\"), other.TrimmedRight(L"\\"));
}

// The setup's Version follows its components' highest build, as the setup computes its own.
KivBasResult RecordedSetupVersion(const KivSetupPackageCfgReader& record, KivBasString& version) {
  KivBasStringMap<uint32_t> builds;
  if (Failed(record.GetComponents({}, builds))) return version.Assign(L"");
  uint32_t highest = 0;
  for (const auto& [component, build] : builds) {
    if (!SetupIsProductComponent(component) && build > highest) highest = build;
  }
  if (highest == 0) return version.Assign(L"");
  return version.Format(L"%llu", KivSetupVersion{.build = highest}.Pack());
}

}  // namespace

KivBasResult SetupListFoldersBesideCopy(KivBasStringView folder, KivBasStringVector& folders) {
  KivBasString staged, saved;
  KIV_TRY(SetupNameFoldersBeside(folder, staged, saved));
  KIV_TRY(folders.PushBack(std::move(staged)));
  return folders.PushBack(std::move(saved));
}

KivBasResult SetupFindReplacementJournal(KivSetupResourceHolder& context, KivNamedLogger logger, bool& found) {
  found = false;
  KivBasString path;
  KIV_TRY(JournalPath(context, path));
  // Most starts find none, and judging reads each folder's security.
  if (KivBasIsNotThere(KivBasFileExists(path))) return BAS_OK;
  const KivBasResult judged = SetupJudgeProtectedData(path, logger);
  found = Succeeded(judged);
  return KivBasForgiveNotThere(judged);
}

KivBasResult SetupFindSettlingWorker(KivSetupResourceHolder& context, KivNamedLogger logger,
                                     KivBasStringView engine_folder, KivBasString& worker_folder) {
  KIV_TRY(worker_folder.Assign(engine_folder));
  KivBasString path;
  Journal journal;
  bool says_nothing = false;
  if (Failed(ReadJournal(context, logger, path, journal, says_nothing))) return BAS_OK;
  // A journal of a folder that the setup does not know is deleted by the settle, and names no worker meanwhile.
  bool known = false;
  if (Failed(IsCopyOfTheSetup(context, journal, known)) || !known) return BAS_OK;
  KIV_TRY_TRACED(logger, ReloadRecord(context, logger));
  KivBasString staged, saved;
  KIV_TRY(SetupNameFoldersBeside(journal.folder, staged, saved));
  if (!SameFolder(engine_folder, journal.folder) && !SameFolder(engine_folder, staged) &&
      !SameFolder(engine_folder, saved))
    return BAS_OK;
  // The engine is of the copy that is settled, and of the build that the settle goes to; so is the worker wherever
  // that direction still finds it, and it is only ever renamed.
  bool forward = false, recorded = false;
  KIV_TRY_TRACED(logger, GoesForward(journal, staged, *context.GetBackupPackageCfgReader(), forward, recorded));
  const KivBasString& beside = forward ? staged : saved;
  bool there = false;
  KIV_TRY_TRACED(logger, FileIsThere(beside, kWorkerFileName, there), beside.View());
  KIV_TRY(worker_folder.Assign(there ? beside.View() : journal.folder.View()));
  KIV_TRACE_INFO(logger, worker_folder, forward);
  return BAS_OK;
}

KivBasResult SetupSettleReplacement(KivSetupResourceHolder& context, KivNamedLogger logger) {
  KivSetupWorkerFileProxy worker(logger, context.GetMessageRouter());
  KivBasString path;
  Journal journal;
  bool says_nothing = false;
  // The worker writes it whole, so one that says nothing says nothing that could be done.
  if (const KivBasResult read = ReadJournal(context, logger, path, journal, says_nothing); Failed(read)) {
    return says_nothing ? worker.DeleteFile(path, KivSetupDeleteTime::kNow) : read;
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
  bool forward = false, recorded = false;
  KIV_TRY_TRACED(logger, GoesForward(journal, swap.staged(), *context.GetBackupPackageCfgReader(), forward, recorded));
  KIV_TRACE_INFO(logger, journal.product, journal.folder, forward, recorded);
  if (forward) {
    KIV_TRY(swap.Forward());
    KIV_TRY_TRACED(logger, swap.Flush());
    if (!recorded) KIV_TRY(Record(context, logger, journal.product, journal.components));
    KIV_TRY(WriteVersion(context, logger, journal.version));
    KIV_TRY(FlushRecordAndVersion(context, logger, worker, journal.version));
  } else {
    KIV_TRY(swap.Back());
    KIV_TRY_TRACED(logger, swap.Flush());
  }
  KIV_TRY_TRACED(logger, worker.DeleteFile(path, KivSetupDeleteTime::kNow), path);
  swap.RemoveFoldersBeside();
  return ReloadRecord(context, logger);
}

KivBasResult SetupFindFoldersBesideCopies(KivSetupResourceHolder& context, KivNamedLogger logger,
                                          KivBasStringVector& folders) {
  KivBasString setup;
  KIV_TRY(context.GetVariables()->GetPath(svInstallBaseDir, kInstalledSetupFolder, setup));
  KivBasStringVector beside;
  KIV_TRY(SetupListFoldersBesideCopy(setup, beside));
  for (const KivBasString& folder : beside) KIV_TRY_TRACED(logger, AddIfThere(folder, folders), folder);
  KivBasString backup;
  KIV_TRY(context.GetVariables()->GetString(svProductBackupDir, backup));
  const KivBasResult listed = KivBasForEachDirectoryEntry(
      backup, L"*", KivBasEntryFilter::kDirectories, [&](const KivBasDirectoryEntry& entry) -> KivBasResult {
        const KivBasStringView name = entry.GetName();
        if (!KivBasEndsWithNoCase(name, kStagedSuffix) && !KivBasEndsWithNoCase(name, kSavedSuffix)) return BAS_OK;
        KivBasString path;
        KIV_TRY(entry.GetFullPath(path));
        return folders.PushBack(std::move(path));
      });
  bool backup_there = false;
  KIV_TRY_TRACED(logger, IsThere(listed, backup_there), backup.View());
  return BAS_OK;
}

void SetupRemoveFoldersBesideCopies(KivSetupResourceHolder& context, KivNamedLogger logger,
                                    const KivBasStringVector& folders) {
  KivSetupWorkerFileProxy worker(logger, context.GetMessageRouter());
  for (const KivBasString& folder : folders) {
    KIV_TRACE_INFO(logger, folder);
    RemoveFolder(logger, worker, folder);
  }
}

KivBasResult SetupFindVersionToMend(KivSetupResourceHolder& context, KivNamedLogger logger, KivBasString& version) {
  version.Clear();
  KivBasString installed, recorded;
  if (Failed(SetupReadInstalledValue(kSetupValueVersion, installed))) return BAS_OK;
  KIV_TRY(RecordedSetupVersion(*context.GetBackupPackageCfgReader(), recorded));
  if (recorded.IsEmpty() || recorded == installed) return BAS_OK;
  KIV_TRACE_WARN(logger, installed, recorded);
  version = std::move(recorded);
  return BAS_OK;
}

KivBasResult SetupMendVersion(KivSetupResourceHolder& context, KivNamedLogger logger, KivBasStringView version) {
  KivSetupWorkerFileProxy worker(logger, context.GetMessageRouter());
  KIV_TRY(WriteVersion(context, logger, version));
  return FlushRecordAndVersion(context, logger, worker, version);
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
  KivBasStringVector products;
  KIV_TRY(record.GetProductNames(products));
  KivBasSet<KivBasStringView, KivBasFileNameLess> recorded;
  for (const KivBasString& product : products) KIV_TRY(recorded.Insert(product.View()));
  KivBasString backup;
  KIV_TRY(context.GetVariables()->GetString(svProductBackupDir, backup));
  KivBasStringVector unrecorded;
  const KivBasResult listed = KivBasForEachDirectoryEntry(
      backup, L"*", KivBasEntryFilter::kDirectories, [&](const KivBasDirectoryEntry& entry) -> KivBasResult {
        KivBasStringView product = entry.GetName();
        for (const KivBasStringView suffix : {kStagedSuffix, kSavedSuffix}) {
          if (KivBasEndsWithNoCase(product, suffix)) product = product.Left(product.Length() - suffix.Length());
        }
        if (recorded.Contains(product)) return BAS_OK;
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
                                                 KivBasStringView product, KivBasStringView folder,
                                                 KivBasStringView last_name)
    : logger_(logger),
      context_(context),
      product_(product),
      folder_(folder),
      last_name_(last_name),
      worker_(logger, context.GetMessageRouter()) {}

KivSetupCopyReplacement::~KivSetupCopyReplacement() {
  if (!staged_folder_.IsEmpty() && !journal_written_) RemoveFolders(logger_, worker_, staged_folder_, saved_folder_);
}

// What an earlier run left beside the copy is of no use: the record names only what is in the copy itself, and a run
// that was cut short in the middle was settled as the setup started. A journal that this run left past its point of no
// return, where its record could not be saved, is for the next start to finish: no other replacement begins before
// that, so that one journal is never written over another.
KivBasResult KivSetupCopyReplacement::Begin() {
  bool left = false;
  KIV_TRY_TRACED(logger_, SetupFindReplacementJournal(context_, logger_, left));
  if (left) {
    KIV_TRACE_ERROR(logger_, BAS_E_ALREADY_EXISTS, product_, folder_);
    return BAS_E_ALREADY_EXISTS;
  }
  KivBasString staged, saved;
  KIV_TRY(SetupNameFoldersBeside(folder_, staged, saved));
  staged_folder_ = std::move(staged);
  saved_folder_ = std::move(saved);
  KIV_TRY_TRACED(logger_, worker_.DeleteTree(staged_folder_), staged_folder_.View());
  KIV_TRY_TRACED(logger_, worker_.DeleteTree(saved_folder_), saved_folder_.View());
  KIV_TRY_TRACED(logger_, IsThere(KivBasDirectoryExists(folder_), updates_), folder_);
  return BAS_OK;
}

KivBasResult KivSetupCopyReplacement::Add(KivBasStringView component, uint32_t build, const KivBasStringVector& paths) {
  if (staged_folder_.IsEmpty()) KIV_TRY(Begin());
  // An old file goes once the replacement is done, and the record that follows names every new one, also one that
  // takes a free name: where a copy is there already, each must be on the disk by then. A first install loses nothing
  // where a file never arrives.
  for (const KivBasString& path : paths) {
    const KivBasStringView name = KivBasPathFileNameOf(path);
    bool replaces = false;
    KIV_TRY_TRACED(logger_, FileIsThere(folder_, name, replaces), path);
    if (!replaces && !fresh_names_.Contains(name)) KIV_TRY(fresh_names_.Insert(name));
  }
  KIV_TRY(worker_.CopyFiles(paths, staged_folder_, KivSetupCopyMode::kOverwrite,
                            updates_ ? KivSetupFlush::kBeforeItsName : KivSetupFlush::kWhereItReplaces));
  KivSetupPackageComponent record{build};
  for (const KivBasString& path : paths) {
    const KivBasStringView name = KivBasPathFileNameOf(path);
    KIV_TRY(record.files.PushBack(name));
    if (!names_.Contains(name)) KIV_TRY(names_.Insert(name));
  }
  return added_.Insert(component, std::move(record));
}

// Until the journal is on the disk nothing has changed; from then on a run that ends settles what it names. Where the
// copy was there already, each step is on the disk before the next one begins: the staged files' names before the
// journal, the journal before the first rename, the renames before the record, and the record and the Version before
// the journal goes.
KivBasResult KivSetupCopyReplacement::Commit() {
  if (added_.IsEmpty()) return BAS_OK;
  KIV_TRACE_INFO(logger_, product_, folder_, added_.Size());
  Journal journal;
  KIV_TRY(journal.folder.Assign(folder_));
  KIV_TRY(journal.product.Assign(product_));
  // A first install leaves the Version to the registration, which writes it last: before the rest, it would pass for
  // an installed setup without its program.
  KivBasString installed;
  if (Succeeded(SetupReadInstalledValue(kSetupValueVersion, installed))) KIV_TRY(journal.version.Assign(version_));
  // The last name is renamed last, and the copy's own program, where it is among them, is that one.
  const bool last_named = names_.Contains(last_name_);
  for (const KivBasString& name : names_) {
    if (!last_named || name != last_name_) KIV_TRY(journal.files.PushBack(name.View()));
  }
  if (last_named) KIV_TRY(journal.files.PushBack(last_name_));
  for (const auto& [component, added] : added_) {
    KIV_TRY(journal.builds.Insert(component, added.build));
    KivSetupPackageComponent record;
    KIV_TRY(record.Assign(added));
    KIV_TRY(journal.components.Insert(component, std::move(record)));
  }
  for (const KivBasString& name : fresh_names_) KIV_TRY(journal.added.Insert(name.View()));
  journal.lists_added = true;
  KivBasString text, path;
  KIV_TRY(journal.ToText(text));
  KIV_TRY(JournalPath(context_, path));
  Swap swap(logger_, worker_, journal);
  KIV_TRY(swap.Init());
  KivBasStringVector staged;
  KIV_TRY(staged.PushBack(staged_folder_.View()));
  if (updates_) KIV_TRY_TRACED(logger_, worker_.Flush(staged));
  // Where old files may go aside, a journal lost to a power cut would leave the copy a mix that nothing describes.
  KIV_TRY_TRACED(
      logger_,
      worker_.WriteTextFile(path, text, updates_ ? KivSetupFlush::kBeforeItsName : KivSetupFlush::kWhereItReplaces),
      path);
  journal_written_ = true;
  if (updates_) KIV_TRY(FlushJournalName(context_, logger_, worker_));

  KivBasResult result = swap.Forward();
  if (Succeeded(result) && updates_) result = swap.Flush();
  if (Succeeded(result)) result = Record(context_, logger_, product_, added_);
  if (Failed(result)) {
    // Past the last rename the old file is gone, and a worker that is gone can put nothing back: the journal then
    // stays for the next start, which goes on from where this run stopped.
    bool past = true;
    KIV_TRACE_IF_FAILED(logger_, kError, swap.IsPastLastRename(past));
    if (past || Failed(swap.Back())) return result;
    if (updates_) KIV_TRY_TRACED(logger_, swap.Flush());
  } else {
    KIV_TRY(WriteVersion(context_, logger_, journal.version));
    if (updates_) KIV_TRY(FlushRecordAndVersion(context_, logger_, worker_, journal.version));
  }
  KIV_TRY_TRACED(logger_, worker_.DeleteFile(path, KivSetupDeleteTime::kNow), path);
  journal_written_ = false;
  return result;
}
