#include "base/json/variant.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/json/json_reader.h"
#include "base/json/json_writer.h"
#include "base/streams/memory_stream.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/results.h"

namespace {

constexpr wchar_t kDocument[] = LR"({"list":[1,"a text too long to lie in its string",{"deep":[true,null]}],"n":1.50})";

std::wstring Json(const KivBasVariant& value) {
  KivBasString text;
  EXPECT_OK(KivBasJsonWriteValue(value, text));
  return text.CStr();
}

KivBasVariant Parsed(KivBasStringView text) {
  KivBasVariant value;
  EXPECT_OK(KivBasJsonParseObject(text, value));
  return value;
}

TEST(Variant, BuildsADocumentFromPlainValues) {
  KivBasString name;
  ASSERT_OK(name.Assign(L"name"));
  KivBasVariantArray items;
  ASSERT_OK(items.PushBack(L"literal"));
  ASSERT_OK(items.PushBack(name));
  ASSERT_OK(items.PushBack(INT64_MIN));
  ASSERT_OK(items.PushBack(UINT64_MAX));
  ASSERT_OK(items.PushBack(KivBasVariant()));
  ASSERT_OK(items.PushBack(items[0]));

  KivBasVariantObject body;
  ASSERT_OK(body.SetMember(L"b", 1));
  ASSERT_OK(body.SetMember(L"\u0161", BAS_E_FAIL));
  ASSERT_OK(body.SetMember(L"a", std::move(items)));
  ASSERT_OK(body.SetMember(L"\u0100", KivBasVariantObject()));
  EXPECT_EQ(body.SetMember(L"b", false), BAS_S_ALREADY_PRESENT);

  KivBasVariant document;
  ASSERT_OK(document.SetObject(body));
  EXPECT_EQ(Json(document),
            L"{\"\u0100\":{},\"a\":[\"literal\",\"name\",-9223372036854775808,18446744073709551615,"
            L"null,\"literal\"],\"\u0161\":-536805344,\"b\":false}");
}

TEST(Variant, ReadsAreStrict) {
  const KivBasVariant document = Parsed(LR"({"a":{"big":4294967295,"code":-536805344,"half":0.5,"s":"7","t":true}})");
  const KivBasVariant& inner = document[L"a"];
  uint32_t count = 0;
  int32_t number = 0;
  KivBasResult code = BAS_OK;
  KivBasString text;
  bool flag = false;
  EXPECT_OK(inner[L"big"].Get(count));
  EXPECT_OK(inner[L"code"].Get(code));
  EXPECT_OK(inner[L"s"].Get(text));
  EXPECT_OK(inner[L"t"].Get(flag));
  EXPECT_EQ(inner[L"big"].Get(number), BAS_E_INVALIDARG);
  EXPECT_EQ(inner[L"code"].Get(count), BAS_E_INVALIDARG);
  EXPECT_EQ(inner[L"half"].Get(count), BAS_E_INVALIDARG);
  EXPECT_EQ(inner[L"s"].Get(count), BAS_E_WRONG_TYPE);
  EXPECT_EQ(inner[L"big"].Get(text), BAS_E_WRONG_TYPE);
  EXPECT_EQ(document[L"A"][L"t"].Get(flag), BAS_E_WRONG_TYPE);
  EXPECT_EQ(count, UINT32_MAX);
  EXPECT_EQ(code, BAS_E_FAIL);
  EXPECT_STREQ(text.CStr(), L"7");
  EXPECT_TRUE(flag);
}

TEST(Variant, TakesItselfOrAPartOfItself) {
  KivBasVariant value = Parsed(kDocument);
  ASSERT_OK(value.Assign(value));
  EXPECT_EQ(Json(value), kDocument);
  ASSERT_OK(value.Assign(value[L"list"]));
  value = std::move(value.AsArray()->Back());
  ASSERT_OK(value.SetArray(std::move(*value.AsObject()->FindMember(L"deep")->AsArray())));
  EXPECT_EQ(Json(value), L"[true,null]");
}

// Short texts lie in the value itself, longer ones in a block: each reads back whole, NULs and all, and ends in a NUL.
TEST(Variant, KeepsATextOfAnyLengthWhole) {
  const KivBasStringView kTexts[] = {L"", {L"\0", 1}, L"ab", {L"a\0", 2}, L"abc", {L"\0\0\0", 3}};
  for (const KivBasStringView text : kTexts) {
    for (const auto kind : {KivBasVariantType::kString, KivBasVariantType::kNumber}) {
      KivBasVariant value;
      ASSERT_OK(kind == KivBasVariantType::kString ? value.SetString(text) : value.SetNumberText(text));
      ASSERT_OK(value.SetString(value.Text()));
      KivBasVariant moved(std::move(value));
      EXPECT_TRUE(value.IsNull());
      EXPECT_TRUE(moved.IsString());
      EXPECT_EQ(moved.Text(), text) << text.Length();
      EXPECT_EQ(moved.Text().Data()[text.Length()], L'\0');
    }
  }
}

TEST(Variant, AFailedAllocationChangesNothing) {
  const KivBasVariant source = Parsed(kDocument);
  const std::function<KivBasResult(KivBasVariant&)> kChanges[] = {
      [&](KivBasVariant& target) { return target.Assign(source); },
      [&](KivBasVariant& target) { return target.SetNumber(UINT64_MAX); },
      [&](KivBasVariant& target) { return target.AsObject()->SetMember(L"old", source); },
      [&](KivBasVariant& target) { return target.AsObject()->SetMember(L"a name that needs a block", source); },
      [&](KivBasVariant& target) { return target.AsObject()->FindMember(L"old")->AsArray()->PushBack(source); },
      [&](KivBasVariant& target) { return KivBasJsonParseObject(kDocument, target); },
  };
  for (const auto& change : kChanges) {
    KivBasVariant target = Parsed(LR"({"old":[]})");
    FailEachAllocation([&] { return change(target); }, [&] { EXPECT_EQ(Json(target), LR"({"old":[]})"); });
  }
}

TEST(JsonReader, ReadsTheWholeOfAStreamAsUtf8) {
  KivBasVariant value;
  KivBasMemoryStream stream(KivBasBytesOf("{\"a\":\"\xC3\xA9\"}"));
  ASSERT_OK(stream.Seek(3));
  ASSERT_OK(KivBasJsonParseStream(stream, value));
  for (const char* bytes : {"", "\xEF\xBB\xBF{}", "{\"a\":\"\xE9\"}", "{} x"}) {
    stream.AttachReadOnly(KivBasBytesOf(bytes));
    EXPECT_EQ(KivBasJsonParseStream(stream, value), BAS_E_INVALID_DATA) << bytes;
  }
  EXPECT_EQ(Json(value), L"{\"a\":\"\u00e9\"}");
}

}  // namespace
