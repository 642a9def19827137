#include "base/json/variant.h"

#include <new>

#include "base/format/number_parser.h"
#include "base/format/number_writer.h"

namespace {

// `Widest` is the 64-bit integer of the same signedness.
template <typename Integer, typename Widest>
KivBasResult ReadInteger(const KivBasVariant& number, Integer& out,
                         KivBasResult (*parse)(KivBasStringView, Widest&, uint32_t, const wchar_t**)) {
  if (!number.IsNumber()) return BAS_E_WRONG_TYPE;
  Widest value;
  const wchar_t* stop;
  KIV_TRY(parse(number.Text(), value, 10, &stop));
  if (!std::in_range<Integer>(value)) return BAS_E_INVALIDARG;
  out = static_cast<Integer>(value);
  return BAS_OK;
}

}  // namespace

// The old payload goes last, because the content may be a part of it.
template <typename Content>
KivBasResult KivBasVariant::MoveIn(KivBasVariantType type, Content* Payload::*member, Content& content) {
  Content* const payload = new (std::nothrow) Content(std::move(content));
  if (payload == nullptr) return BAS_E_OUTOFMEMORY;
  Clear();
  type_ = type;
  payload_.*member = payload;
  return BAS_OK;
}

void KivBasVariant::Clear() {
  if (IsString() || IsNumber()) delete payload_.text;
  delete AsArray();
  delete AsObject();
  type_ = KivBasVariantType::kNull;
}

const KivBasVariant* KivBasVariant::FindMember(KivBasStringView name) const {
  return IsObject() ? payload_.object->FindMember(name) : nullptr;
}

const KivBasVariant& KivBasVariant::operator[](KivBasStringView name) const {
  static constinit const KivBasVariant kNull;
  const KivBasVariant* member = FindMember(name);
  return member != nullptr ? *member : kNull;
}

KivBasResult KivBasVariant::Get(bool& out) const {
  if (!IsBool()) return BAS_E_WRONG_TYPE;
  out = payload_.flag;
  return BAS_OK;
}

KivBasResult KivBasVariant::Get(int32_t& out) const { return ReadInteger(*this, out, KivBasParseInt64); }
KivBasResult KivBasVariant::Get(uint32_t& out) const { return ReadInteger(*this, out, KivBasParseUInt64); }
KivBasResult KivBasVariant::Get(int64_t& out) const { return ReadInteger(*this, out, KivBasParseInt64); }
KivBasResult KivBasVariant::Get(uint64_t& out) const { return ReadInteger(*this, out, KivBasParseUInt64); }

KivBasResult KivBasVariant::Get(KivBasResult& out) const {
  int32_t code;
  KIV_TRY(Get(code));
  out = static_cast<KivBasResult>(code);
  return BAS_OK;
}

KivBasResult KivBasVariant::Get(KivBasStringBuffer out) const {
  return IsString() ? out.Assign(Text()) : BAS_E_WRONG_TYPE;
}

KivBasResult KivBasVariant::Assign(const KivBasVariant& source) {
  if (source.IsString() || source.IsNumber()) return SetText(source.type_, source.Text());
  if (source.IsArray()) return SetArray(*source.payload_.array);
  if (source.IsObject()) return SetObject(*source.payload_.object);
  return source.IsBool() ? Set(source.payload_.flag) : Set(KivBasVariant());
}

void KivBasVariant::SetBool(bool flag) {
  Clear();
  type_ = KivBasVariantType::kBool;
  payload_.flag = flag;
}

KivBasResult KivBasVariant::SetString(KivBasStringView text) { return SetText(KivBasVariantType::kString, text); }
KivBasResult KivBasVariant::SetNumberText(KivBasStringView text) { return SetText(KivBasVariantType::kNumber, text); }

KivBasResult KivBasVariant::SetArray(const KivBasVariantArray& source) {
  KivBasVariantArray copy;
  KIV_TRY(copy.Assign(source));
  return SetArray(std::move(copy));
}

KivBasResult KivBasVariant::SetArray(KivBasVariantArray&& source) {
  return MoveIn(KivBasVariantType::kArray, &Payload::array, source);
}

KivBasResult KivBasVariant::SetObject(const KivBasVariantObject& source) {
  KivBasVariantObject copy;
  KIV_TRY(copy.Assign(source));
  return SetObject(std::move(copy));
}

KivBasResult KivBasVariant::SetObject(KivBasVariantObject&& source) {
  return MoveIn(KivBasVariantType::kObject, &Payload::object, source);
}

KivBasResult KivBasVariant::Set(KivBasVariant&& source) {
  *this = std::move(source);
  return BAS_OK;
}

KivBasResult KivBasVariant::Set(KivBasString&& text) {
  return MoveIn(KivBasVariantType::kString, &Payload::text, text);
}

KivBasResult KivBasVariant::SetSigned(int64_t value) {
  KivBasString text;
  KIV_TRY(BasFormatSignedInt64Text(value, text));
  return MoveIn(KivBasVariantType::kNumber, &Payload::text, text);
}

KivBasResult KivBasVariant::SetUnsigned(uint64_t value) {
  KivBasString text;
  KIV_TRY(BasFormatInt64Text(value, text));
  return MoveIn(KivBasVariantType::kNumber, &Payload::text, text);
}

KivBasResult KivBasVariant::SetText(KivBasVariantType type, KivBasStringView text) {
  KivBasString copy;
  KIV_TRY(copy.Assign(text));
  return MoveIn(type, &Payload::text, copy);
}
