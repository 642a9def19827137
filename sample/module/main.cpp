#include "log/deliverable.h"
#include "modules/class_ids.h"
#include "product.h"
#include "system/startup/framework.h"

namespace {

const KivBasFrameworkStatics framework_statics;

}  // namespace

KIV_MODULE_ENTRY_POINTS(.init = LogModuleInitHook)

extern "C" KivBasResult GetKivObject(GUID class_id, void** object) {
  if (class_id != kProductClassId || !object) return BAS_E_INVALIDARG;
  KivBasRefPtr<KivFmwProductApi> product;
  KIV_TRY(SampleCreateProduct(product));
  *object = product.Detach();
  return BAS_OK;
}
