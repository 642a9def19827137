#pragma once

#include "api/worker/proxies.h"
#include "engine/components/package_cfg_reader.h"

class KivSetupResourceHolder;

// Replaces files of an installed copy, and what package_bck.cfg records of them, as one. The new files are copied into
// a folder beside the copy first. Only once they are all there are the files that they replace copied into a second
// folder beside it, then the new ones over them, and the record saved last. A failure on the way puts back every file
// already replaced and the record as it was, and is traced with its file. The folders beside go when the object ends.
// The action queue's thread uses it.
//
//   KivSetupCopyReplacement copy(logger_, context_, product, folder, KivSetupCopyMode::kOverwrite);
//   KIV_TRY(copy.Add(component, build, paths));
//   return copy.Commit();
// Appends the two folders beside a copy's that a replacement works in, which a run cut short may leave: what removes
// the copy removes them too.
KivBasResult SetupListFoldersBesideCopy(KivBasStringView folder, KivBasStringVector& folders);

class KivSetupCopyReplacement {
 public:
  // `folder` holds the copy of `product`, the setup's own for the empty one. A new file replaces an old one as `mode`
  // says. Both names must outlive the object.
  KivSetupCopyReplacement(KivNamedLogger logger, KivSetupResourceHolder& context, KivBasStringView product,
                          KivBasStringView folder, KivSetupCopyMode mode);
  KivSetupCopyReplacement(const KivSetupCopyReplacement&) = delete;
  KivSetupCopyReplacement& operator=(const KivSetupCopyReplacement&) = delete;
  ~KivSetupCopyReplacement();

  // Copies a component's files beside the copy, which does not change yet.
  KivBasResult Add(KivBasStringView component, uint32_t build, const KivBasStringVector& paths);
  // Puts what was added in place and records it. With nothing added it does nothing.
  KivBasResult Commit();

 private:
  KivBasResult Begin();
  KivBasResult SaveReplaced();
  KivBasResult Replace();
  KivBasResult Record();
  void PutBack();

  const KivNamedLogger logger_;
  KivSetupResourceHolder& context_;
  const KivBasStringView product_;
  const KivBasStringView folder_;
  const KivSetupCopyMode mode_;
  KivSetupWorkerFileProxy worker_;
  KivBasString staged_folder_;
  KivBasString saved_folder_;
  KivSetupComponentMap added_;
  // The bare names of the new files, each with whether the copy had a file of that name before.
  KivBasStringMap<bool> names_;
  KivBasStringVector replaced_;
};
