#pragma once

// How one member of a body is written and read. A form is any type with such a Write and Read.

#include <type_traits>

#include "base/json/variant.h"

KivBasResult SetupJsonReadSigned(const KivBasVariant& value, uint32_t& bits);
KivBasResult SetupJsonReadUnsigned(const KivBasVariant& value, uint32_t& bits);
// Drops the fraction. A number that no 32-bit integer can hold becomes the nearest that one can.
KivBasResult SetupJsonReadTruncated(const KivBasVariant& value, bool is_signed, uint32_t& bits);

struct KivJsonText {
  static KivBasResult Write(KivBasStringView text, KivBasVariant& value) { return value.SetString(text); }
  static KivBasResult Read(const KivBasVariant& value, KivBasStringBuffer text);
};

struct KivJsonBool {
  static KivBasResult Write(bool flag, KivBasVariant& value) { return value.Set(flag); }
  static KivBasResult Read(const KivBasVariant& value, bool& flag);
};

enum class KivJsonDigits { kSigned, kUnsigned, kTruncated };

// A number of at most 32 bits, an enumerator or a flag. `kHighest` is compared without sign.
template <KivJsonDigits kDigits, auto kHighest = UINT32_MAX>
struct KivJsonNumber {
  template <typename Number>
  static KivBasResult Write(Number number, KivBasVariant& value) {
    if constexpr (kDigits == KivJsonDigits::kSigned || std::is_signed_v<Number>) {
      return value.SetNumber(static_cast<int32_t>(number));
    } else {
      return value.SetNumber(static_cast<uint32_t>(number));
    }
  }

  template <typename Number>
  static KivBasResult Read(const KivBasVariant& value, Number& number) {
    uint32_t bits = 0;
    if constexpr (kDigits == KivJsonDigits::kSigned) KIV_TRY(SetupJsonReadSigned(value, bits));
    if constexpr (kDigits == KivJsonDigits::kUnsigned) KIV_TRY(SetupJsonReadUnsigned(value, bits));
    if constexpr (kDigits == KivJsonDigits::kTruncated) {
      KIV_TRY(SetupJsonReadTruncated(value, std::is_signed_v<Number>, bits));
    }
    if (bits > static_cast<uint32_t>(kHighest)) return BAS_E_INVALID_DATA;
    number = static_cast<Number>(bits);
    return BAS_OK;
  }
};

template <auto kHighest = UINT32_MAX>
using KivJsonSigned = KivJsonNumber<KivJsonDigits::kSigned, kHighest>;
template <auto kHighest = UINT32_MAX>
using KivJsonUnsigned = KivJsonNumber<KivJsonDigits::kUnsigned, kHighest>;
template <auto kHighest = UINT32_MAX>
using KivJsonTruncated = KivJsonNumber<KivJsonDigits::kTruncated, kHighest>;

using KivJsonResult = KivJsonSigned<>;
using KivJsonZeroOrOne = KivJsonSigned<1>;

// An array, from and to a vector or the entries of a map. Reading adds to what is there.
template <typename ElementForm>
struct KivJsonList {
  static KivBasResult Write(const auto& elements, KivBasVariant& value) {
    KivBasVariantArray array;
    for (const auto& element : elements) {
      KivBasVariant written;
      KIV_TRY(ElementForm::Write(element, written));
      KIV_TRY(array.AppendMoved(written));
    }
    return value.SetArray(std::move(array));
  }

  template <typename Elements>
  static KivBasResult Read(const KivBasVariant& value, Elements& elements) {
    if (!value.IsArray()) return BAS_E_INVALID_DATA;
    for (const KivBasVariant& written : *value.AsArray()) {
      std::remove_cvref_t<decltype(*elements.begin())> element{};
      KIV_TRY(ElementForm::Read(written, element));
      if constexpr (requires { typename Elements::Entry; }) {
        KIV_TRY(elements.Insert(std::move(element.key), std::move(element.value)));
      } else {
        KIV_TRY(elements.PushBack(std::move(element)));
      }
    }
    return BAS_OK;
  }
};

// An object for the two fields of a pair, by a KivJsonObject of two members.
template <const auto& kMembers>
struct KivJsonPair {
  static KivBasResult Write(const auto& pair, KivBasVariant& value) {
    const auto& [first, second] = pair;
    return kMembers.Build(value, first, second);
  }
  static KivBasResult Read(const KivBasVariant& value, auto& pair) {
    auto& [first, second] = pair;
    return kMembers.Read(value, first, second);
  }
};

// An object for one field, by a KivJsonObject of one member.
template <const auto& kMember>
struct KivJsonSingle {
  static KivBasResult Write(const auto& field, KivBasVariant& value) { return kMember.Build(value, field); }
  static KivBasResult Read(const KivBasVariant& value, auto& field) { return kMember.Read(value, field); }
};
