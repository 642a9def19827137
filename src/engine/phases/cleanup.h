#pragma once

#include "engine/phases/product_order.h"
#include "engine/phases/step.h"

// Ends a pass of "execute": lets every product clean up, removes the setup after the last product, and has the worker
// delete the setup's folders once this process has ended.
class KivSetupCleanup final : KivSetupStep {
 public:
  explicit KivSetupCleanup(KivSetupResourceHolder& context) : KivSetupStep(context, L".SETUPCLEANUP") {}

  // KIV_S_SETUP_ANOTHER_PASS when a product is no longer needed and has been set to be removed.
  KivBasResult Run();

 private:
  KivBasResult CleanupProducts(const KivBasStringVector& ordered);
  KivBasResult CleanupProduct(KivBasStringView product, bool& uninstall_need) const;
  bool CanBeRemoved(KivBasStringView product) const;
  KivBasResult DecideRemoveAll(const KivBasStringVector& loaded, bool& remove_all) const;
  KivBasResult ListRecordedProducts(KivBasStringVector& names) const;

  KivBasResult ArmWorkerCleanup(bool remove_all) const;
  KivBasResult AddFolder(KivBasStringView variable, KivBasStringView below, KivBasStringVector& folders) const;
  // The installed setup's folder, and those beside it that an update of it cut short may leave.
  KivBasResult AddSetupFolders(KivBasStringVector& folders) const;
  KivBasResult GetInstalledWorker(KivBasString& program) const;
  KivBasResult CopyWorkerToTemp(KivBasString& program, KivBasStringVector& folders) const;

  KivSetupProductDependencies dependencies_;
  KivSetupDependents dependents_;
};
