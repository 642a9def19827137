#include "api/options/options.h"

#include "api/product_name.h"
#include "ipc/results.h"

KivBasResult KivSetupSelection::Assign(const KivSetupSelection& other) {
  KIV_TRY(products.Assign(other.products));
  requested = other.requested;
  all = other.all;
  return BAS_OK;
}

KivBasResult KivSetupSelection::AddList(KivBasStringView list, KivSetupAllRule rule) {
  requested = true;
  KivBasStringVector names;
  KIV_TRY(KivBasSplitText(list, L",", KivBasSplit::kTrimAndDropEmpty, names));
  for (KivBasString& name : names) {
    KIV_TRY(SetupCheckProductName(name));
    KIV_TRY(name.ToLowerInPlace());
    if (name == L"all") {
      if (rule == KivSetupAllRule::kRefused) return BAS_E_INVALID_DATA;
      if (rule == KivSetupAllRule::kAlone && names.Size() != 1) return BAS_E_INVALID_DATA;
      all = true;
      products.Clear();
      break;
    }
    if (!all) KIV_TRY(products.PushBack(std::move(name)));
  }
  return BAS_OK;
}

KivBasResult KivSetupOptions::Task::Assign(const Task& other) {
  KIV_TRY(install.Assign(other.install));
  KIV_TRY(uninstall.Assign(other.uninstall));
  KIV_TRY(repair.Assign(other.repair));
  update = other.update;
  has_pck = other.has_pck;
  return pck.Assign(other.pck);
}

KivBasResult KivSetupOptions::GetProductProperties(KivBasStringView product, KivBasStringPairList& properties) const {
  const KivBasStringPairList* const found = properties_.FindValue(product);
  return found ? properties.Assign(*found) : FMW_E_NO_ENDPOINT;
}

void KivSetupOptions::Reset() {
  task_ = {};
  offline_ = false;
  beta_ = false;
  properties_.Clear();
}

KivBasResult KivSetupOptions::AppendProperty(KivBasStringView product, KivBasStringView property,
                                             KivBasStringView value) {
  KivBasPropertyMap::Iterator entry;
  KIV_TRY(properties_.FindOrAdd(product, entry));
  return KivBasAppendPair(entry->value, property, value);
}
