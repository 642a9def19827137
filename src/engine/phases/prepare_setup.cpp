#include "engine/phases/prepare_setup.h"

#include "api/names.h"
#include "api/product_name.h"
#include "engine/components/names.h"
#include "engine/products/product_api_manager.h"
#include "ipc/results.h"

KivBasResult KivSetupPrepareSetup::Run(const KivBasStringVector& requested) {
  AnnounceStart(kEventPrepareSetupStarted);
  return Finish(kEventPrepareSetupFinished, PrepareFiles(requested));
}

KivBasResult KivSetupPrepareSetup::PrepareFiles(const KivBasStringVector& requested) {
  KivBasStringSet names;
  KIV_TRY(CollectProducts(requested, names));
  KivBasStringVector own;
  KIV_TRY(MakeList({kWorkerComponent, kLegalComponent}, own));
  KIV_TRY(components_.UpdateComponents(own, kSetupProduct));
  for (const KivBasString& product : names) KIV_TRY_TRACED(logger_, UpdateModule(product), product);

  KivBasString folder;
  KIV_TRY(components_.GetComponentDirectory(kWorkerComponent, folder));
  KIV_TRY(variables().SetString(svSetupWrkDir, folder));
  for (const KivBasString& product : names) KIV_TRY_TRACED(logger_, LoadModule(product), product);
  return BAS_OK;
}

KivBasResult KivSetupPrepareSetup::CollectProducts(const KivBasStringVector& requested, KivBasStringSet& names) const {
  KivBasStringVector known;
  KIV_TRY(components_.ListComponents(known));
  for (const KivBasString& component : known)
    if (SetupIsProductComponent(component)) KIV_TRY(names.Insert(SetupProductOfComponent(component)));
  for (const KivBasString& product : requested) KIV_TRY(names.Insert(product));
  for (const KivBasString& product : names) KIV_TRY_TRACED(logger_, SetupCheckProductName(product), product);
  return BAS_OK;
}

KivBasResult KivSetupPrepareSetup::UpdateModule(KivBasStringView product) const {
  KivBasStringVector component;
  KIV_TRY(component.Resize(1));
  KIV_TRY(SetupComponentOfProduct(product, component[0]));
  return components_.UpdateComponents(component, product);
}

KivBasResult KivSetupPrepareSetup::LoadModule(KivBasStringView product) const {
  KivBasString component, folder;
  KIV_TRY(SetupComponentOfProduct(product, component));
  KIV_TRY(components_.GetComponentDirectory(component, folder));
  const KivBasResult result = products().LoadProductApi(product, folder);
  return result == FMW_E_ALREADY_REGISTERED ? BAS_OK : result;
}
