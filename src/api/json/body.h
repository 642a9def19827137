#pragma once

// A body is declared once, as the table of its members, and that table both writes and reads it:
//
//   constexpr KivJsonBody kGreeting{KivJsonTextMember{L"name"}, KivJsonBoolMember{L"polite"}};
//   KIV_TRY(kGreeting.Write(json, name, polite));
//   KIV_TRY(kGreeting.Read(json, name, polite));

#include "api/json/forms.h"
#include "api/json/text.h"
#include "base/json/json_reader.h"

template <typename Form>
struct KivJsonMember {
  const wchar_t* name;
};

using KivJsonTextMember = KivJsonMember<KivJsonText>;
using KivJsonBoolMember = KivJsonMember<KivJsonBool>;
template <typename ElementForm>
using KivJsonListMember = KivJsonMember<KivJsonList<ElementForm>>;

// The members of an object. Its operations take one value for each of them, in the same order.
template <typename... Forms>
class KivJsonObject {
 public:
  constexpr explicit KivJsonObject(KivJsonMember<Forms>... members) : names_{members.name...} {}

  KivBasResult Build(KivBasVariant& value, const auto&... fields) const {
    KivBasVariantObject object;
    KivBasResult result = BAS_OK;
    const wchar_t* const* name = names_;
    if ((Failed(result = SetMember<Forms>(object, *name++, fields)) || ...)) return result;
    return value.SetObject(std::move(object));
  }

  KivBasResult Read(const KivBasVariant& value, auto&... fields) const {
    KivBasResult result = BAS_OK;
    const wchar_t* const* name = names_;
    return (Failed(result = Forms::Read(value[*name++], fields)) || ...) ? result : BAS_OK;
  }

 private:
  template <typename Form>
  static KivBasResult SetMember(KivBasVariantObject& object, KivBasStringView name, const auto& field) {
    KivBasVariant member;
    KIV_TRY(Form::Write(field, member));
    return object.SetMember(name, std::move(member));
  }

  const wchar_t* names_[sizeof...(Forms)];
};

// An object that has a "data_version" before its own members.
template <typename... Forms>
class KivJsonBody {
 public:
  constexpr explicit KivJsonBody(KivJsonMember<Forms>... members) : members_({L"data_version"}, members...) {}

  KivBasResult Build(KivBasVariant& body, const auto&... fields) const {
    return members_.Build(body, kDataVersion, fields...);
  }

  KivBasResult Write(KivBasStringBuffer json, const auto&... fields) const {
    KivBasVariant body;
    KIV_TRY(Build(body, fields...));
    return SetupJsonToText(body, json);
  }

  KivBasResult Read(KivBasStringView json, auto&... fields) const {
    KivBasVariant body;
    KIV_TRY(KivBasJsonParseObject(json, body));
    uint32_t any_version = 0;
    return members_.Read(body, any_version, fields...);
  }

 private:
  static constexpr uint32_t kDataVersion = 1;

  KivJsonObject<KivJsonUnsigned<>, Forms...> members_;
};
