#include "engine/components/copy_replacement.h"

#include "api/replaced_folder.h"
#include "api/setup_key.h"
#include "base/paths/path_parts.h"
#include "engine/components/replacement_journal.h"
#include "engine/components/replacement_ways.h"
#include "engine/resource_holder.h"
#include "log/trace_failure.h"
#include "system/files/attributes.h"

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
  if (staged_folder_.IsEmpty() || journal_written_) return;
  for (const KivBasStringView folder : {staged_folder_.View(), saved_folder_.View()})
    SetupRemoveFolderBeside(logger_, worker_, folder);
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
  KIV_TRY_TRACED(logger_, SetupIsThere(KivBasDirectoryExists(folder_), updates_), folder_);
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
    KIV_TRY_TRACED(logger_, SetupFileIsThere(folder_, name, replaces), path);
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
// journal, the journal before the first rename, and the rest as the way forward or back takes it.
KivBasResult KivSetupCopyReplacement::Commit() {
  if (added_.IsEmpty()) return BAS_OK;
  KIV_TRACE_INFO(logger_, product_, folder_, added_.Size());
  KivSetupReplacementJournal journal;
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
  KIV_TRY(SetupJournalPath(context_, path));
  KivSetupCopySwap swap(logger_, worker_, journal);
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
  if (updates_) KIV_TRY(SetupFlushBackupFolder(context_, logger_, worker_));

  const KivBasResult result = SetupGoForward(context_, logger_, worker_, swap, false, updates_);
  if (Succeeded(result)) return result;
  // A worker that is gone can put nothing back, and past the point of no return only forward is left: the journal
  // then stays for the next start, which goes on from where this run stopped.
  bool past = true;
  KIV_TRACE_IF_FAILED(logger_, kError, swap.IsPastLastRename(past));
  if (!past) KIV_TRACE_IF_FAILED(logger_, kError, SetupGoBack(context_, logger_, worker_, swap, updates_));
  return result;
}
