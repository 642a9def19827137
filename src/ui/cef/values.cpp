#include "ui/cef/values.h"

#include "settings.h"

namespace {

KivBasResult FillList(CefV8Value& array, CefListValue& list, int depth, KivUiCallBudget& budget);
CefRefPtr<CefV8Value> MakeArray(CefListValue& list, int depth);

KivBasResult Take(uint64_t& left, uint64_t amount) {
  if (amount > left) return BAS_E_STREAM_TOO_LARGE;
  left -= amount;
  return BAS_OK;
}

KivBasResult Stored(bool done) { return done ? BAS_OK : BAS_E_OUTOFMEMORY; }

KivBasResult KivUiV8ValueToList(CefV8Value& value, CefListValue& list, int index, int depth, KivUiCallBudget& budget) {
  if (value.IsArray() && depth < kUiMaxArrayDepth) {
    const CefRefPtr<CefListValue> inner = CefListValue::Create();
    if (!inner) return BAS_E_OUTOFMEMORY;
    KIV_TRY(FillList(value, *inner, depth + 1, budget));
    return Stored(list.SetList(index, inner));
  }
  if (value.IsString()) {
    const CefString text = value.GetStringValue();
    KIV_TRY(Take(budget.characters, text.size()));
    // The layer's copy of a text is empty when it could not be made.
    return Stored(list.SetString(index, text) && list.GetString(index).size() == text.size());
  }
  if (value.IsBool()) return Stored(list.SetBool(index, value.GetBoolValue()));
  if (value.IsInt()) return Stored(list.SetInt(index, value.GetIntValue()));
  if (value.IsDouble()) return Stored(list.SetDouble(index, value.GetDoubleValue()));
  return BAS_OK;
}

KivBasResult FillList(CefV8Value& array, CefListValue& list, int depth, KivUiCallBudget& budget) {
  const int length = array.GetArrayLength();
  if (length <= 0) return BAS_OK;
  KIV_TRY(Take(budget.values, static_cast<uint64_t>(length)));
  if (!list.SetSize(static_cast<size_t>(length))) return BAS_E_OUTOFMEMORY;
  for (int i = 0; i < length; ++i) {
    if (const CefRefPtr<CefV8Value> value = array.GetValue(i))
      KIV_TRY(KivUiV8ValueToList(*value, list, i, depth, budget));
  }
  return BAS_OK;
}

CefRefPtr<CefV8Value> KivUiListValueToV8(CefListValue& list, int index, int depth) {
  switch (list.GetType(index)) {
    case VTYPE_BOOL:
      return CefV8Value::CreateBool(list.GetBool(index));
    case VTYPE_INT:
      return CefV8Value::CreateInt(list.GetInt(index));
    case VTYPE_DOUBLE:
      return CefV8Value::CreateDouble(list.GetDouble(index));
    case VTYPE_STRING:
      return CefV8Value::CreateString(list.GetString(index));
    case VTYPE_LIST:
      return depth < kUiMaxArrayDepth ? MakeArray(*list.GetList(index), depth + 1) : CefV8Value::CreateNull();
    default:
      return CefV8Value::CreateNull();
  }
}

CefRefPtr<CefV8Value> MakeArray(CefListValue& list, int depth) {
  const auto length = static_cast<int>(list.GetSize());
  CefRefPtr<CefV8Value> array = CefV8Value::CreateArray(length);
  if (!array) return nullptr;
  for (int i = 0; i < length; ++i) array->SetValue(i, KivUiListValueToV8(list, i, depth));
  return array;
}

}  // namespace

KivUiCallBudget KivUiPageCallBudget() { return {kSettingPageCallValuesLimit, kSettingPageCallCharactersLimit}; }

KivBasResult KivUiV8ArrayToList(CefV8Value& array, CefListValue& list, KivUiCallBudget& budget) {
  return FillList(array, list, 1, budget);
}

CefRefPtr<CefV8Value> KivUiListToV8Array(CefListValue& list) { return MakeArray(list, 1); }

KivBasResult KivUiMarkRefused(CefListValue& list, KivBasResult refusal) {
  const CefRefPtr<CefListValue> code = CefListValue::Create();
  if (!code || !code->SetInt(0, ToSigned(refusal)) || !list.SetSize(0) || !list.SetList(0, code))
    return BAS_E_OUTOFMEMORY;
  return BAS_OK;
}

KivBasResult KivUiRefusalOf(CefListValue& list) {
  if (list.GetSize() != 1 || list.GetType(0) != VTYPE_LIST) return BAS_OK;
  const CefRefPtr<CefListValue> inner = list.GetList(0);
  if (!inner || inner->GetSize() != 1 || inner->GetType(0) != VTYPE_INT) return BAS_OK;
  const KivBasResult refusal{static_cast<uint32_t>(inner->GetInt(0))};
  return Failed(refusal) ? refusal : BAS_OK;
}
