/*
 * Stores and reads JSON values in a tagged two-part layout. Setters build a complete value aside
 * and let it replace the old one as the last step, so a failed allocation changes nothing and the
 * source may be a part of the value being set. Arrays and objects go through MoveIn, strings and
 * numbers through SetText. Getters test the type first and write their result last.
 */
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
  // Parsing is done in 64 bits and narrowed here: 3000000000 read as int32_t gives
  // BAS_E_INVALIDARG, with `out` untouched.
  if (!std::in_range<Integer>(value)) return BAS_E_INVALIDARG;
  out = static_cast<Integer>(value);
  return BAS_OK;
}

}  // namespace

// The old payload goes last, because the content may be a part of it.
template <typename Content>
KivBasResult KivBasVariant::MoveIn(Content& content) {
  // When the allocation fails the constructor does not run, so the caller's content has not been
  // moved from.
  Content* const payload = new (std::nothrow) Content(std::move(content));
  if (payload == nullptr) return BAS_E_OUTOFMEMORY;
  KivBasVariant made;
  if constexpr (std::is_same_v<Content, KivBasVariantArray>) {
    made.storage_.words = {.tag = uint16_t(KivBasVariantType::kArray), .array = payload};
  } else {
    made.storage_.words = {.tag = uint16_t(KivBasVariantType::kObject), .object = payload};
  }
  Become(std::move(made));
  return BAS_OK;
}

void KivBasVariant::Clear() {
  // An inline text occupies the bytes where the pointer would lie, so the flag must be tested
  // before the pointer is used. The adopted temporary frees the block at once.
  if ((IsString() || IsNumber()) && !HasInlineText()) (void)KivBasPackedText::Adopt(storage_.words.text);
  // For other types these give null, which delete ignores.
  delete AsArray();
  delete AsObject();
  // Back to a null value, so that clearing again, as the destructor does, frees nothing twice.
  storage_.words = {};
}

KivBasStringView KivBasVariant::Text() const {
  if (!IsString() && !IsNumber()) return L"";
  if (!HasInlineText()) return KivBasPackedText::ViewOf(storage_.words.text);
  return {storage_.characters.text, static_cast<size_t>(storage_.characters.tag >> kInlineLengthShift)};
}

const KivBasVariant* KivBasVariant::FindMember(KivBasStringView name) const {
  return IsObject() ? AsObject()->FindMember(name) : nullptr;
}

const KivBasVariant& KivBasVariant::operator[](KivBasStringView name) const {
  static constinit const KivBasVariant kNull;
  // A missing member gives the shared null value, whose own lookups give it again, so lookups can
  // be chained without tests between them.
  const KivBasVariant* member = FindMember(name);
  return member != nullptr ? *member : kNull;
}

KivBasResult KivBasVariant::Get(bool& out) const {
  if (!IsBool()) return BAS_E_WRONG_TYPE;
  out = storage_.words.flag;
  return BAS_OK;
}

KivBasResult KivBasVariant::Get(int32_t& out) const { return ReadInteger(*this, out, KivBasParseInt64); }
KivBasResult KivBasVariant::Get(uint32_t& out) const { return ReadInteger(*this, out, KivBasParseUInt64); }
KivBasResult KivBasVariant::Get(int64_t& out) const { return ReadInteger(*this, out, KivBasParseInt64); }
KivBasResult KivBasVariant::Get(uint64_t& out) const { return ReadInteger(*this, out, KivBasParseUInt64); }

KivBasResult KivBasVariant::Get(KivBasResult& out) const {
  int32_t code;
  // Read as signed, to match the way in which SetNumber stores result codes.
  KIV_TRY(Get(code));
  out = static_cast<KivBasResult>(code);
  return BAS_OK;
}

KivBasResult KivBasVariant::Get(KivBasStringBuffer out) const {
  return IsString() ? out.Assign(Text()) : BAS_E_WRONG_TYPE;
}

// Makes a deep copy by the source's type. A number's text is copied as it stands, without a
// conversion.
KivBasResult KivBasVariant::Assign(const KivBasVariant& source) {
  if (source.IsString() || source.IsNumber()) return SetText(source.type(), source.Text());
  if (source.IsArray()) return SetArray(*source.AsArray());
  if (source.IsObject()) return SetObject(*source.AsObject());
  return source.IsBool() ? Set(source.IsTrue()) : Set(KivBasVariant());
}

void KivBasVariant::SetBool(bool flag) {
  // Whatever the old value owned must be freed before the words are overwritten. Nothing is
  // allocated, so this cannot fail.
  Clear();
  storage_.words = {.tag = uint16_t(KivBasVariantType::kBool), .flag = flag};
}

KivBasResult KivBasVariant::SetString(KivBasStringView text) { return SetText(KivBasVariantType::kString, text); }
KivBasResult KivBasVariant::SetNumberText(KivBasStringView text) { return SetText(KivBasVariantType::kNumber, text); }

KivBasResult KivBasVariant::SetArray(const KivBasVariantArray& source) {
  KivBasVariantArray copy;
  // The copy is the step that can run out of memory, and the value is still untouched then.
  KIV_TRY(copy.Assign(source));
  return SetArray(std::move(copy));
}

KivBasResult KivBasVariant::SetArray(KivBasVariantArray&& source) { return MoveIn(source); }

KivBasResult KivBasVariant::SetObject(const KivBasVariantObject& source) {
  KivBasVariantObject copy;
  KIV_TRY(copy.Assign(source));
  return SetObject(std::move(copy));
}

KivBasResult KivBasVariant::SetObject(KivBasVariantObject&& source) { return MoveIn(source); }

// Leaves the source null.
KivBasResult KivBasVariant::Set(KivBasVariant&& source) {
  *this = std::move(source);
  return BAS_OK;
}

// The characters are copied although the string is given up, because a variant holds text inline
// or in a packed block.
KivBasResult KivBasVariant::Set(KivBasString&& text) { return SetString(text); }

KivBasResult KivBasVariant::SetSigned(int64_t value) {
  KivBasString text;
  KIV_TRY(BasFormatSignedInt64Text(value, text));
  return SetNumberText(text);
}

KivBasResult KivBasVariant::SetUnsigned(uint64_t value) {
  KivBasString text;
  KIV_TRY(BasFormatInt64Text(value, text));
  return SetNumberText(text);
}

KivBasResult KivBasVariant::SetText(KivBasVariantType type, KivBasStringView text) {
  KivBasVariant made;
  if (text.Length() <= kInlineLength) {
    // The string ab, of type 3, gets the tag 3 + 0x100 + (2 << 9) = 0x503, and Text() shifts by 9
    // to get the 2 back. The initializer zeroes the characters, which supplies the closing NUL.
    made.storage_.characters = {.tag = uint16_t(uint16_t(type) | kInlineText | text.Length() << kInlineLengthShift)};
    KivBasCopyElements(made.storage_.characters.text, text.Data(), text.Length());
  } else {
    KivBasPackedText copy;
    KIV_TRY(copy.Assign(text));
    // Release passes the block to the variant, so the local's destructor does not free it.
    made.storage_.words = {.tag = uint16_t(type), .text = copy.Release()};
  }
  // Frees the old payload, so it must follow the copying: `text` may be a view into it.
  Become(std::move(made));
  return BAS_OK;
}
