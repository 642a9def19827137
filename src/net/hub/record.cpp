#include "net/hub/record.h"

#include "api/json/text.h"
#include "base/json/variant.h"

namespace {

using enum KivFmwHubAppRecordKind;

// The value becomes an object that holds it under the name.
KivBasResult Wrap(KivBasStringView name, KivBasVariant& value) {
  KivBasVariantObject object;
  KIV_TRY(object.SetMember(name, std::exchange(value, {})));
  return value.SetObject(std::move(object));
}

KivBasResult WrapInItemList(const KivFmwHubAppRecord& record, KivBasVariant& value) {
  KIV_TRY(Wrap(record.name, value));
  KIV_TRY(value.AsObject()->SetMember(L"id", record.id.View()));
  KivBasVariantArray items;
  KIV_TRY(items.AppendMoved(value));
  return value.SetArray(std::move(items));
}

KivBasResult BuildComponent(const KivFmwHubAppRecord& record, KivBasVariant& value) {
  KIV_TRY(record.IsUpdate() ? value.SetString(record.value) : value.SetArray(KivBasVariantArray()));
  switch (record.kind) {
    case kSetStaticValue:
    case kDeleteStaticValue:
      KIV_TRY(Wrap(record.name, value));
      return Wrap(L"static_data", value);
    case kSetLocalValue:
    case kDeleteLocalValue:
      KIV_TRY(Wrap(record.name, value));
      return Wrap(L"local_data", value);
    case kSetDynamicValue:
    case kDeleteDynamicValue:
      KIV_TRY(WrapInItemList(record, value));
      break;
    case kDeleteDynamicItem:
      KIV_TRY(value.SetString(record.id));
      break;
    case kDeleteDynamicData:
      break;
    case kDeleteComponent:
      return BAS_OK;
    default:
      return BAS_E_INVALID_DATA;
  }
  return Wrap(L"dynamic_data", value);
}

}  // namespace

bool KivFmwHubAppRecord::IsUpdate() const {
  return kind == kSetStaticValue || kind == kSetLocalValue || kind == kSetDynamicValue;
}

KivBasResult KivFmwHubAppRecord::Build(uint32_t version, KivBasStringBuffer json) const {
  if (kind == kDeleteAll) return json.Assign(L"{}");
  KivBasVariant document;
  KIV_TRY(BuildComponent(*this, document));
  KIV_TRY(Wrap(component, document));
  KIV_TRY(Wrap(L"components", document));
  if (IsUpdate()) {
    KivBasString text;
    KIV_TRY(text.Format(L"%u", version));
    KIV_TRY(document.AsObject()->SetMember(L"version", std::move(text)));
  }
  return SetupJsonToText(document, json);
}
