#include "objects/script_value.h"

#include <climits>
#include <cmath>
#include <new>
#include <variant>
#include <vector>

#include "support/text.h"

namespace {

constexpr int kMaxDepth = 64;

// The numbers that JSON cannot write, by the text that JavaScript's Number() reads.
constexpr std::pair<std::string_view, double> kOddNumbers[] = {
    {"NaN", NAN}, {"Infinity", INFINITY}, {"-Infinity", -INFINITY}, {"-0", -0.0}};

bool IsMinusZero(double number) { return number == 0 && std::signbit(number); }

struct Undefined {};
struct Object {};
using Array = std::vector<CefRefPtr<CefV8Value>>;
using Function = std::unique_ptr<ScriptFunction>;

class ScriptValue final : public CefRefCounted<CefV8Value> {
 public:
  template <typename T>
  explicit ScriptValue(T value) : value_(std::in_place_type<T>, std::move(value)) {}

  bool IsUndefined() override { return As<Undefined>(); }
  bool IsNull() override { return As<std::nullptr_t>(); }
  bool IsBool() override { return As<bool>(); }
  bool IsInt() override {
    const double* number = As<double>();
    return number && *number >= INT_MIN && *number <= INT_MAX && std::trunc(*number) == *number &&
           !IsMinusZero(*number);
  }
  bool IsDouble() override { return As<double>(); }
  bool IsString() override { return As<CefString>(); }
  bool IsArray() override { return As<Array>(); }
  bool IsFunction() override { return As<Function>(); }

  bool GetBoolValue() override { return IsBool() && *As<bool>(); }
  int GetIntValue() override { return IsInt() ? static_cast<int>(*As<double>()) : 0; }
  double GetDoubleValue() override { return IsDouble() ? *As<double>() : 0; }
  CefString GetStringValue() override { return IsString() ? *As<CefString>() : CefString(); }

  int GetArrayLength() override { return IsArray() ? static_cast<int>(As<Array>()->size()) : 0; }

  CefRefPtr<CefV8Value> GetValue(int index) override {
    if (index < 0 || index >= GetArrayLength()) return nullptr;
    const CefRefPtr<CefV8Value>& element = (*As<Array>())[index];
    return element ? element : CreateUndefined();
  }

  bool SetValue(int index, const CefRefPtr<CefV8Value>& value) override {
    Array* array = As<Array>();
    if (!array || !value || index < 0 || static_cast<size_t>(index) >= array->max_size()) return false;
    try {
      if (index >= GetArrayLength()) array->resize(index + 1);
    } catch (const std::bad_alloc&) {
      return false;
    }
    (*array)[index] = value;
    return true;
  }

  CefRefPtr<CefV8Value> ExecuteFunction(std::nullptr_t, const CefV8ValueList& arguments) override {
    const CefRefPtr<ScriptValue> self = this;  // The function may make its holder let go of it.
    return IsFunction() ? (*As<Function>())->Call(arguments) : nullptr;
  }

  template <typename T>
  T* As() {
    return std::get_if<T>(&value_);
  }

 private:
  std::variant<Undefined, std::nullptr_t, bool, double, CefString, Array, Object, Function> value_;
};

CefRefPtr<CefV8Value> DecodeKind(const Json& json, const ScriptFunctionFactory& make_function) {
  const std::string kind = json.at("kind");
  if (kind == "undefined") return CefV8Value::CreateUndefined();
  if (kind == "function") return new ScriptValue(make_function(json.at("handle")));
  for (const auto& [text, number] : kOddNumbers) {
    if (kind == "number" && json.at("text") == text) return new ScriptValue(number);
  }
  return new ScriptValue(Object());
}

CefRefPtr<CefV8Value> Decode(const Json& json, const ScriptFunctionFactory& make_function, int depth) {
  if (json.is_boolean()) return new ScriptValue(json.get<bool>());
  if (json.is_number()) return new ScriptValue(json.get<double>());
  if (json.is_string()) {
    const std::wstring text = ToWide(json.get_ref<const std::string&>());
    CefString held(text);
    if (held.size() != text.size()) throw std::bad_alloc();  // It could not be copied.
    return new ScriptValue(std::move(held));
  }
  if (json.is_object()) return DecodeKind(json, make_function);
  if (!json.is_array() || depth == kMaxDepth) return CefV8Value::CreateNull();
  Array array;
  for (const Json& element : json) {
    if (element.is_object() && element.value("kind", "") == "undefined" && element.contains("count")) {
      // Null elements read as undefined. More than memory holds is too large, as it is for any value.
      const size_t count = element.at("count").get<size_t>();
      if (count > array.max_size() - array.size()) throw std::bad_alloc();
      array.resize(array.size() + count);
    } else {
      array.push_back(Decode(element, make_function, depth + 1));
    }
  }
  return new ScriptValue(std::move(array));
}

Json EncodeNumber(double number) {
  if (std::isfinite(number) && !IsMinusZero(number)) return number;
  for (const auto& [text, odd] : kOddNumbers) {
    if (number == odd || (std::isnan(number) && std::isnan(odd))) return {{"kind", "number"}, {"text", text}};
  }
  return nullptr;
}

Json Encode(const CefRefPtr<CefV8Value>& pointer, const CefV8Context& context, int depth) {
  if (!pointer || pointer->IsUndefined()) return {{"kind", "undefined"}};
  auto& value = static_cast<ScriptValue&>(*pointer);
  if (value.IsBool()) return value.GetBoolValue();
  if (value.IsDouble()) return EncodeNumber(value.GetDoubleValue());
  if (value.IsString()) return ToUtf8(*value.As<CefString>());
  if (value.As<Object>()) return {{"kind", "object"}};
  if (value.IsFunction()) {
    const std::optional<int> handle = (*value.As<Function>())->HandleIn(context);
    return handle ? Json{{"kind", "function"}, {"handle", *handle}} : Json();
  }
  if (!value.IsArray() || depth == kMaxDepth) return nullptr;
  Json array = Json::array();
  const Array& elements = *value.As<Array>();
  for (size_t i = 0; i < elements.size();) {
    size_t end = i;
    while (end < elements.size() && (!elements[end] || elements[end]->IsUndefined())) ++end;
    if (end == i) {
      array.push_back(Encode(elements[i++], context, depth + 1));
    } else {
      array.push_back({{"kind", "undefined"}, {"count", end - i}});
      i = end;
    }
  }
  return array;
}

}  // namespace

CefRefPtr<CefV8Value> DecodeScriptValue(const Json& json, const ScriptFunctionFactory& make_function) {
  return Decode(json, make_function, 0);
}

Json EncodeScriptValue(const CefRefPtr<CefV8Value>& value, const CefV8Context& context) {
  return Encode(value, context, 0);
}

// The module's side gets null, not an exception, when memory runs out.
CefV8Value* LibCefNewV8Undefined() { return new (std::nothrow) ScriptValue(Undefined()); }
CefV8Value* LibCefNewV8Null() { return new (std::nothrow) ScriptValue(nullptr); }
CefV8Value* LibCefNewV8Bool(bool value) { return new (std::nothrow) ScriptValue(value); }
CefV8Value* LibCefNewV8Number(double value) { return new (std::nothrow) ScriptValue(value); }
CefV8Value* LibCefNewV8String(const CefString& value) { return new (std::nothrow) ScriptValue(value); }
CefV8Value* LibCefNewV8Array(int length) {
  try {
    return new ScriptValue(Array(std::max(length, 0)));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
