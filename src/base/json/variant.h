#pragma once

#include <concepts>
#include <cstdint>
#include <utility>

#include "base/containers/tree.h"
#include "base/containers/vector.h"
#include "base/json/packed_text.h"
#include "base/result.h"
#include "base/text/string.h"

class KivBasVariantArray;
class KivBasVariantObject;

enum class KivBasVariantType : int32_t { kNull, kBool, kNumber, kString, kArray, kObject };

// A JSON value, for one thread at a time. It owns what it holds and moves; copying is deep and can fail, so it is
// Assign. A failure leaves the value as it was. A number is kept as its text. It takes two words, and a text of up to
// two characters lies in them, so that a document of many small values takes a small multiple of its size; a longer
// text, an array or an object takes one block of its own.
//
//   KivBasVariantObject body;
//   KIV_TRY(body.SetMember(L"result", result));        // bools, integers, texts, variants, arrays and objects
//   KIV_TRY(body.SetMember(L"items", std::move(items)));
//   KIV_TRY(document[L"package"][L"size"].Get(size));  // BAS_E_WRONG_TYPE when a member on the way is missing
class KivBasVariant {
 public:
  constexpr KivBasVariant() = default;
  KivBasVariant(KivBasVariant&& other) noexcept { Swap(other); }
  KivBasVariant& operator=(KivBasVariant&& other) noexcept {
    KivBasVariant(std::move(other)).Swap(*this);
    return *this;
  }
  ~KivBasVariant() { Clear(); }

  void Clear();
  void Swap(KivBasVariant& other) { std::swap(storage_, other.storage_); }

  KivBasVariantType type() const { return static_cast<KivBasVariantType>(storage_.words.tag & kTypeBits); }
  bool IsNull() const { return type() == KivBasVariantType::kNull; }
  bool IsBool() const { return type() == KivBasVariantType::kBool; }
  bool IsNumber() const { return type() == KivBasVariantType::kNumber; }
  bool IsString() const { return type() == KivBasVariantType::kString; }
  bool IsArray() const { return type() == KivBasVariantType::kArray; }
  bool IsObject() const { return type() == KivBasVariantType::kObject; }

  // These answer false, the empty text or null for a value of another type. Text() serves strings and numbers, and
  // ends in a NUL. A short text lies in the value itself, so its view lasts while the value stays where it is.
  bool IsTrue() const { return IsBool() && storage_.words.flag; }
  KivBasStringView Text() const;
  const KivBasVariantArray* AsArray() const { return IsArray() ? storage_.words.array : nullptr; }
  KivBasVariantArray* AsArray() { return IsArray() ? storage_.words.array : nullptr; }
  const KivBasVariantObject* AsObject() const { return IsObject() ? storage_.words.object : nullptr; }
  KivBasVariantObject* AsObject() { return IsObject() ? storage_.words.object : nullptr; }
  const KivBasVariant* FindMember(KivBasStringView name) const;

  // The member, or a null value when there is none.
  const KivBasVariant& operator[](KivBasStringView name) const;

  // Strict reads: another type gives BAS_E_WRONG_TYPE, a number that is no integer or does not fit BAS_E_INVALIDARG.
  // A failure leaves `out` alone.
  KivBasResult Get(bool& out) const;
  KivBasResult Get(int32_t& out) const;
  KivBasResult Get(uint32_t& out) const;
  KivBasResult Get(int64_t& out) const;
  KivBasResult Get(uint64_t& out) const;
  KivBasResult Get(KivBasResult& out) const;
  KivBasResult Get(KivBasStringBuffer out) const;

  KivBasResult Assign(const KivBasVariant& source);
  void SetBool(bool flag);
  KivBasResult SetString(KivBasStringView text);
  // A result code is written as a signed number.
  KivBasResult SetNumber(KivBasResult result) { return SetNumber(ToSigned(result)); }
  template <std::integral Integer>
  KivBasResult SetNumber(Integer value) {
    return std::is_signed_v<Integer> ? SetSigned(value) : SetUnsigned(value);
  }
  // The text is taken as it stands and must be a JSON number.
  KivBasResult SetNumberText(KivBasStringView text);
  KivBasResult SetArray(const KivBasVariantArray& source);
  KivBasResult SetArray(KivBasVariantArray&& source);
  KivBasResult SetObject(const KivBasVariantObject& source);
  KivBasResult SetObject(KivBasVariantObject&& source);

  // Whichever of the above suits the argument.
  KivBasResult Set(const KivBasVariant& source) { return Assign(source); }
  KivBasResult Set(KivBasVariant&& source);
  KivBasResult Set(KivBasStringView text) { return SetString(text); }
  KivBasResult Set(KivBasString&& text);
  KivBasResult Set(KivBasResult result) { return SetNumber(result); }
  KivBasResult Set(const KivBasVariantArray& source) { return SetArray(source); }
  KivBasResult Set(KivBasVariantArray&& source) { return SetArray(std::move(source)); }
  KivBasResult Set(const KivBasVariantObject& source) { return SetObject(source); }
  KivBasResult Set(KivBasVariantObject&& source) { return SetObject(std::move(source)); }
  template <std::integral Integer>
  KivBasResult Set(Integer value) {
    if constexpr (std::same_as<Integer, bool>) {
      SetBool(value);
      return BAS_OK;
    } else {
      return SetNumber(value);
    }
  }

 private:
  // The tag holds the type, whether a text lies inline, and the length of such a text.
  static constexpr uint16_t kTypeBits = 0xFF;
  static constexpr uint16_t kInlineText = 0x100;
  static constexpr uint16_t kInlineLengthShift = 9;
  static constexpr size_t kInlineLength = 2;

  struct Words {
    uint16_t tag;
    bool flag;
    union {
      KivBasPackedText::Block* text;
      KivBasVariantArray* array;
      KivBasVariantObject* object;
    };
  };
  struct Characters {
    uint16_t tag;
    wchar_t text[kInlineLength + 1];
  };
  // Both begin with the tag, which may be read through either.
  union Storage {
    Words words;
    Characters characters;
  };

  bool HasInlineText() const { return (storage_.words.tag & kInlineText) != 0; }
  KivBasResult SetSigned(int64_t value);
  KivBasResult SetUnsigned(uint64_t value);
  KivBasResult SetText(KivBasVariantType type, KivBasStringView text);
  template <typename Content>
  KivBasResult MoveIn(Content& content);
  void Become(KivBasVariant&& made) {
    Clear();
    Swap(made);
  }

  Storage storage_{.words = {}};
};

static_assert(sizeof(KivBasVariant) == 2 * sizeof(void*) || sizeof(void*) > 4);

// The elements of a JSON array.
class KivBasVariantArray : public KivBasVector<KivBasVariant> {
 public:
  // Appends anything that KivBasVariant::Set takes.
  template <typename Value>
  KivBasResult PushBack(Value&& value) {
    KivBasVariant element;
    KIV_TRY(element.Set(std::forward<Value>(value)));
    return AppendMoved(element);
  }

  // Leaves the value null.
  KivBasResult AppendMoved(KivBasVariant& value) { return KivBasVector::PushBack(std::move(value)); }
};

// The members of a JSON object, in the order of their names' UTF-16LE bytes.
class KivBasVariantObject : public KivBasMap<KivBasPackedText, KivBasVariant> {
 public:
  const KivBasVariant* FindMember(KivBasStringView name) const { return FindValue(name); }
  KivBasVariant* FindMember(KivBasStringView name) { return FindValue(name); }

  // Stores anything that KivBasVariant::Set takes. Replacing a member gives BAS_S_ALREADY_PRESENT.
  template <typename Value>
  KivBasResult SetMember(KivBasStringView name, Value&& value) {
    KivBasVariant member;
    KIV_TRY(member.Set(std::forward<Value>(value)));
    return Insert(name, std::move(member));
  }
};
