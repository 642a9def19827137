// The module of "notes", but one that keeps the response headers that it is handed and gives all of them back.

#include "api/names.h"
#include "sample/module/product.h"

namespace {

class HeaderKeeper final : public KivSampleProduct {
 public:
  using KivSampleProduct::KivSampleProduct;

  KivBasResult QueryInfo(KivBasStringView name, KivBasStringBuffer json) override {
    return name == kQueryHttpHeader && !kept_.IsEmpty() ? json.Assign(kept_) : KivSampleProduct::QueryInfo(name, json);
  }

  KivBasResult SetParam(KivBasStringView name, KivBasStringView json) override {
    return name == kParamHttpHeader ? kept_.Assign(json) : KivSampleProduct::SetParam(name, json);
  }

 private:
  KivBasString kept_;
};

}  // namespace

KivBasResult SampleCreateProduct(KivBasRefPtr<KivFmwProductApi>& product) {
  KivBasString name;
  KIV_TRY(name.Assign(L"notes"));
  return product.Create<HeaderKeeper>(std::move(name), KivBasStringVector());
}
