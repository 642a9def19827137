#pragma once

// The renames of one replacement, in either direction, between a copy and its two folders beside: the staged one that
// holds the new files and the one that the old files go to.

#include "api/worker/proxies.h"
#include "engine/components/replacement_journal.h"

// Whether what `found` looked at is there. Only an answer of "not there" counts as one: what could not be looked at
// may be there, and going on as if it were not would move or delete on a guess.
KivBasResult SetupIsThere(KivBasResult found, bool& there);
KivBasResult SetupFileIsThere(KivBasStringView folder, KivBasStringView name, bool& there);

// Appends the two folders beside a copy's that a replacement works in, which a run cut short may leave: what removes
// the copy removes them too.
KivBasResult SetupListFoldersBesideCopy(KivBasStringView folder, KivBasStringVector& folders);

// Deletes a folder beside a copy through the worker. A file that something still holds goes at the restart, and its
// folder with it. That is what becomes of the files of a bootstrap that waits for a newer one, so it is no fault.
void SetupRemoveFolderBeside(KivNamedLogger logger, KivSetupWorkerFileProxy& worker, KivBasStringView folder);

// Whether the journal's replacement is past its point of no return (KivSetupCopySwap::Forward). A staged folder that
// is gone was removed after the journal's end was settled, and the record tells which way that went.
KivBasResult SetupIsPastLastRename(const KivSetupReplacementJournal& journal, KivBasStringView staged, bool& past);

// Each file moves by one rename, the worker is asked once for all the renames into one folder, and each direction can
// be taken again from wherever a run cut short left it: a file is moved only from where that direction still finds it.
class KivSetupCopySwap {
 public:
  KivSetupCopySwap(KivNamedLogger logger, KivSetupWorkerFileProxy& worker, const KivSetupReplacementJournal& journal)
      : logger_(logger), worker_(worker), journal_(journal) {}

  KivBasResult Init();

  // The old files go beside before the new ones take their places, but for the last, which replaces its old one in one
  // rename: that rename is the point of no return. Before it the old file is in the copy and a replacement cut short
  // goes back; after it the new one is, and only forward is left. The worker is asked only for old files that are
  // there, so a first install asks for none.
  KivBasResult Forward() const;
  // An old file that went beside comes back, and a new one that took the place of none goes. An old file that an undo
  // cut short has put back already is neither beside nor among the added ones, so it stays.
  KivBasResult Back() const;
  // What was renamed in the copy and both folders beside is on the disk, before what follows it can be.
  KivBasResult Flush() const;
  void RemoveFoldersBeside() const;

  KivBasResult IsPastLastRename(bool& past) const { return SetupIsPastLastRename(journal_, staged_, past); }
  KivBasStringView staged() const { return staged_; }
  const KivSetupReplacementJournal& journal() const { return journal_; }

 private:
  bool OnlyLastIsStaged() const;
  KivBasResult TakeBack(KivBasStringView name, bool staged_there, KivBasStringVector& old_files) const;
  bool MayBeAdded(KivBasStringView name, bool staged_there) const;
  // The one that replaces its old file in one rename.
  bool IsLastFile(size_t index) const { return index + 1 == journal_.files.Size(); }

  const KivNamedLogger logger_;
  KivSetupWorkerFileProxy& worker_;
  const KivSetupReplacementJournal& journal_;
  KivBasString staged_;
  KivBasString saved_;
};
