#pragma once

#include "engine/components/component_data.h"
#include "engine/phases/step.h"

// The files of one product's run. Before it they are staged in a folder of their own. After a success, or a failure
// after which the product names another version than before, they are kept as a backup, from which a later repair
// works without the package.
class KivSetupProductFiles final : KivSetupStep {
 public:
  // The name must outlive the object.
  KivSetupProductFiles(KivSetupResourceHolder& context, KivBasStringView product)
      : KivSetupStep(context, L".PRODEXECUTOR"), product_(product) {}

  // Asks the product for its components and gets their newest builds. The next three need this.
  KivBasResult UpdateComponents();
  // Whether any comes from elsewhere than the installed copy.
  bool HasUpdatableComponent() const;
  // Also tells the product where they are.
  KivBasResult StageComponentFiles() const;
  void BackupComponents() const;

  KivBasResult RemoveBackup() const;
  void RemoveTemporaryFiles() const;

 private:
  bool IsInstalledCopy(KivBasStringView component) const;
  KivBasResult CopyComponentFiles(KivBasStringView component, KivBasStringView folder, KivBasStringVector& paths) const;
  KivBasResult BackupComponent(KivBasStringView component) const;
  KivBasResult RemoveDownloads() const;
  KivBasResult RemoveStagingFolder() const;

  const KivBasStringView product_;
  KivBasRefPtr<KivSetupComponentData> data_;
  KivBasStringVector components_;
};
