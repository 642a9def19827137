#pragma once

#include "api/worker/proxies.h"
#include "engine/components/package_cfg_reader.h"

class KivSetupResourceHolder;

// Replaces files of an installed copy, and what package_bck.cfg records of them, as one. The new files are copied into
// a folder beside the copy first. Only once they are all there does a journal in the backup folder say what is to
// happen; where the copy is there already, the new files and the journal are on the disk before any rename, so that a
// power cut too leaves what the next run can settle. Then each old file is renamed into a second folder beside the copy
// and the new one into its place, but for the last file, which replaces its old one in one rename: the point of no
// return. The record is saved after it. A failure before it renames back every file already replaced and keeps the
// record as it was, and is traced with its file; one after it leaves the journal, which the next start finishes. The
// journal goes once the copy and its record agree again, and the folders beside after it. Where the run ends before
// that, the next one settles what the journal names before it reads a copy. The action queue's thread uses it.
//
//   KivSetupCopyReplacement copy(logger_, context_, product, folder);
//   KIV_TRY(copy.Add(component, build, paths));
//   return copy.Commit();
// Appends the two folders beside a copy's that a replacement works in, which a run cut short may leave: what removes
// the copy removes them too.
KivBasResult SetupListFoldersBesideCopy(KivBasStringView folder, KivBasStringVector& folders);

// Whether a replacement that a run began is still to be settled. A journal that someone other than the worker could
// have left is ignored. One that cannot be judged now, as while another process holds it, gives that failure: the
// copy may be of two builds until the journal is read.
KivBasResult SetupFindReplacementJournal(KivSetupResourceHolder& context, KivNamedLogger logger, bool& found);
// The folder of the worker that settles the journal. Its engine may be of the copy that the journal names, when the
// installed setup starts: then the worker is of the build that the settle goes to, from wherever that build's worker
// lies, which the settle only ever renames. Any other engine's worker lies beside it.
KivBasResult SetupFindSettlingWorker(KivSetupResourceHolder& context, KivNamedLogger logger,
                                     KivBasStringView engine_folder, KivBasString& worker_folder);
// Finishes the replacement that the journal names where it went past the rename of its last file or its record was
// already saved, and undoes it otherwise, then deletes the journal. One that cannot be read stays for the next start,
// and one that says nothing is deleted. The record is read again afterwards. Needs the worker, and nothing there is to
// settle without a journal.
KivBasResult SetupSettleReplacement(KivSetupResourceHolder& context, KivNamedLogger logger);

// Folders beside a copy that no journal names: a replacement or a settle cut short after its journal went left them,
// and the copy and its record agree without them. The setup's folder and each product's copy are looked at, and the
// folders that are there are listed. Only where no journal is left.
KivBasResult SetupFindFoldersBesideCopies(KivSetupResourceHolder& context, KivNamedLogger logger,
                                          KivBasStringVector& folders);
// Deletes them through the worker, or leaves what is in use for the restart.
void SetupRemoveFoldersBesideCopies(KivSetupResourceHolder& context, KivNamedLogger logger,
                                    const KivBasStringVector& folders);

// Where no journal is left, the setup's Version agrees with what the record holds of its components, as the last run
// left both. A power cut may lose the Version's change on a system that writes no key when asked: `version` is then
// the one that the record says, and empty where they agree or there is no installed setup.
KivBasResult SetupFindVersionToMend(KivSetupResourceHolder& context, KivNamedLogger logger, KivBasString& version);
// Writes and flushes it. Needs the worker.
KivBasResult SetupMendVersion(KivSetupResourceHolder& context, KivNamedLogger logger, KivBasStringView version);
// Deletes each folder of the backup folder that holds the copy of no product that the record names, and the folders
// beside such a copy: what a removal cut short after its record was saved leaves. While a journal is there nothing
// goes, as those may be the folders that it names, and neither where the record was not read from its file
// (KivSetupPackageCfgReader::ListsTheFile). Needs the worker.
KivBasResult SetupRemoveUnrecordedCopies(KivSetupResourceHolder& context, KivNamedLogger logger);

class KivSetupCopyReplacement {
 public:
  // `folder` holds the copy of `product`, the setup's own for the empty one. The file `last_name`, where it is among
  // those added, takes its place last: the program that starts the copy. All names must outlive the object.
  KivSetupCopyReplacement(KivNamedLogger logger, KivSetupResourceHolder& context, KivBasStringView product,
                          KivBasStringView folder, KivBasStringView last_name = {});
  KivSetupCopyReplacement(const KivSetupCopyReplacement&) = delete;
  KivSetupCopyReplacement& operator=(const KivSetupCopyReplacement&) = delete;
  ~KivSetupCopyReplacement();

  // Copies a component's files beside the copy, which does not change yet.
  KivBasResult Add(KivBasStringView component, uint32_t build, const KivBasStringVector& paths);
  // The setup's Version in the registry, which then follows its files where a setup is installed. A first install
  // leaves it to the registration that follows.
  KivBasResult SetVersion(KivBasStringView version) { return version_.Assign(version); }
  // Puts what was added in place and records it. With nothing added it does nothing.
  KivBasResult Commit();

  // The folder beside the copy that holds what was added, which nobody but the worker may change: until the commit
  // others may read the new files there.
  KivBasStringView staged_folder() const { return staged_folder_; }

 private:
  KivBasResult Begin();

  const KivNamedLogger logger_;
  KivSetupResourceHolder& context_;
  const KivBasStringView product_;
  const KivBasStringView folder_;
  const KivBasStringView last_name_;
  KivSetupWorkerFileProxy worker_;
  KivBasString staged_folder_;
  KivBasString saved_folder_;
  KivSetupComponentMap added_;
  // The bare names of the new files, and of those among them that take the place of none in the copy.
  KivBasStringSet names_;
  KivBasStringSet fresh_names_;
  KivBasString version_;
  // Whether the copy's folder was there as the replacement began. Its old files then go, and its record names the new
  // ones, only after the new data is on the disk.
  bool updates_ = false;
  // While it is on the disk the folders beside belong to the next run.
  bool journal_written_ = false;
};
