#include "ui/cef/values.h"

namespace {

void FillList(CefV8Value& array, CefListValue& list, int depth);
CefRefPtr<CefV8Value> MakeArray(CefListValue& list, int depth);

void KivUiV8ValueToList(CefV8Value& value, CefListValue& list, int index, int depth) {
  if (value.IsArray() && depth < kUiMaxArrayDepth) {
    const CefRefPtr<CefListValue> inner = CefListValue::Create();
    FillList(value, *inner, depth + 1);
    list.SetList(index, inner);
  } else if (value.IsString()) {
    list.SetString(index, value.GetStringValue());
  } else if (value.IsBool()) {
    list.SetBool(index, value.GetBoolValue());
  } else if (value.IsInt()) {
    list.SetInt(index, value.GetIntValue());
  } else if (value.IsDouble()) {
    list.SetDouble(index, value.GetDoubleValue());
  }
}

void FillList(CefV8Value& array, CefListValue& list, int depth) {
  const int length = array.GetArrayLength();
  list.SetSize(length);
  for (int i = 0; i < length; ++i) {
    if (const CefRefPtr<CefV8Value> value = array.GetValue(i)) KivUiV8ValueToList(*value, list, i, depth);
  }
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
  for (int i = 0; i < length; ++i) array->SetValue(i, KivUiListValueToV8(list, i, depth));
  return array;
}

}  // namespace

void KivUiV8ArrayToList(CefV8Value& array, CefListValue& list) { FillList(array, list, 1); }

CefRefPtr<CefV8Value> KivUiListToV8Array(CefListValue& list) { return MakeArray(list, 1); }
