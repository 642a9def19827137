#pragma once

#include <optional>

#include "engine/components/component_data.h"
#include "engine/components/copy_replacement.h"
#include "engine/phases/step.h"

// Which copy holds the builds that a product names: the backup that was there before the run, the files that the run
// staged, or neither.
enum class KivSetupNamedCopy { kBackup, kStaged, kNone };

// The files of one product's run. Before it they are staged in a folder of their own. After a success, or a failure
// after which the product names their builds, they are kept as a backup, from which a later repair works without the
// package. Where none comes from the backup, they are staged in the folder beside it where its replacement puts the
// new files, which the worker alone may change, so that each is written once for the product's folder and once for
// the backup; elsewhere a copy into the backup's folder would keep the access rights of the folder that it came from.
class KivSetupProductFiles final : KivSetupStep {
 public:
  // The name must outlive the object.
  KivSetupProductFiles(KivSetupResourceHolder& context, KivBasStringView product)
      : KivSetupStep(context, L".PRODEXECUTOR"), product_(product) {}

  // Asks the product for its components and gets their newest builds. The next three need this.
  KivBasResult UpdateComponents();
  // Whether any comes from elsewhere than the installed copy.
  bool HasUpdatableComponent() const;
  // Also tells the product where they are. A run in `mode` takes no source that would put another build in place of
  // the one installed (see RequireInstalledBuild).
  KivBasResult StageComponentFiles(KivSetupMode mode);
  void BackupComponents();
  // `named` holds the build of each component that the product says it has installed, 0 where it cannot tell, and
  // is empty when it gave no answer.
  KivSetupNamedCopy CopyOfNamedBuilds(const KivBasStringMap<uint32_t>& named) const;

  KivBasResult RemoveBackup() const;
  void RemoveTemporaryFiles() const;

 private:
  bool IsInstalledCopy(KivBasStringView component) const;
  bool HasInstalledCopy() const;
  // BAS_E_INVALID_DATA, as for a component that is nowhere, when it would come from a copy of another build than the
  // one that the product names, or in a repair from any source of another build.
  KivBasResult RequireInstalledBuild(KivBasStringView component, KivSetupMode mode) const;
  KivBasResult CopyComponentFiles(KivBasStringView component, KivBasStringView folder) const;
  // Into the folder of the backup's replacement, with their builds. Where it fails the replacement is dropped.
  KivBasResult StageBesideBackup(KivBasString& folder, KivSetupMode mode, KivBasStringMap<uint32_t>& builds);
  KivBasResult StageInTemporaryFolder(KivBasStringView folder, KivSetupMode mode,
                                      KivBasStringMap<uint32_t>& builds) const;
  // The components that do not come from the backup replace what it has of them, all or none.
  KivBasResult RenewBackup();
  KivBasResult RemoveDownloads() const;
  KivBasResult RemoveStagingFolder() const;

  const KivBasStringView product_;
  KivBasRefPtr<KivSetupComponentData> data_;
  // What the product's "component_list" named before the run: its components, each with its installed build.
  KivBasStringMap<uint32_t> installed_;
  KivBasStringVector components_;
  // The backup's folder and its replacement, where the files were staged beside it.
  KivBasString backup_folder_;
  std::optional<KivSetupCopyReplacement> replacement_;
};
