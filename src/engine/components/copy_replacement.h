#pragma once

// The replacement of files of an installed copy, and of what package_bck.cfg records of them, as one. The new files
// are copied into a folder beside the copy first. Only once they are all there does a journal in the backup folder say
// what is to happen; then the replacement takes the one way forward that a start takes after a kill
// (SetupGoForward), and where it fails before its point of no return (KivSetupCopySwap::Forward), the one way back
// (SetupGoBack), which keeps the record as it was. One that fails after it leaves the journal, which the next start
// finishes. The action queue's thread uses it.
//
//   KivSetupCopyReplacement copy(logger_, context_, product, folder);
//   KIV_TRY(copy.Add(component, build, paths));
//   return copy.Commit();

#include "api/worker/proxies.h"
#include "engine/components/package_cfg_reader.h"

class KivSetupResourceHolder;

class KivSetupCopyReplacement {
 public:
  // `folder` holds the copy of `product`, the setup's own for the empty one. The file `last_name`, where it is among
  // those added, takes its place last: the program that starts the copy. All names must outlive the object.
  KivSetupCopyReplacement(KivNamedLogger logger, KivSetupResourceHolder& context, KivBasStringView product,
                          KivBasStringView folder, KivBasStringView last_name = {});
  KivSetupCopyReplacement(const KivSetupCopyReplacement&) = delete;
  KivSetupCopyReplacement& operator=(const KivSetupCopyReplacement&) = delete;
  // A replacement that ends before its journal is written leaves nothing beside the copy.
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
  // From then on the folders beside are the journal's: its way forward or back deletes them, or the next start does.
  bool journal_written_ = false;
};
