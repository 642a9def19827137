#include "base/text/string.h"

#include <random>
#include <vector>

#include "base/text/text_sink.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"

namespace {

template <typename String>
void AgreesWithTheStandardString() {
  using Model = decltype(ToStd(String()));
  std::mt19937 random(1);
  String string;
  Model model;
  for (int step = 0; step < 20000; ++step) {
    Model text(random() % 24, 0);
    for (auto& ch : text) ch = "ab \0"[random() % 4];
    typename String::Text argument = text;
    if (random() % 3 == 0) {
      argument = string.Mid(random() % (model.size() + 1), random() % 40);
      text = ToStd(argument);
    }
    const size_t index = random() % (model.size() + 1);
    const size_t count = random() % 12;

    ASSERT_EQ(string.Find(argument.Left(3), index), model.find(text.substr(0, 3), index));
    ASSERT_EQ(string.View().FindLast(argument.Left(3)), model.rfind(text.substr(0, 3)));
    ASSERT_EQ(string < argument, model < text);
    switch (random() % 9) {
      case 0:
        ASSERT_OK(string.Assign(argument));
        model = text;
        break;
      case 1:
        ASSERT_OK(string.Append(argument, typename Model::value_type{'-'}, argument));
        model += text + Model(1, '-') + text;
        break;
      case 2:
        ASSERT_OK(string.Insert(index, argument));
        model.insert(index, text);
        break;
      case 3:
        ASSERT_OK(string.Replace(index, count, argument));
        model.replace(index, count, text);
        break;
      case 4:
        string.Erase(index, count);
        model.erase(index, count);
        break;
      case 5:
        ASSERT_OK(string.PushBack('z'));
        model.push_back('z');
        break;
      case 6:
        ASSERT_OK(string.Concat(argument, string));
        model = text + model;
        break;
      case 7:
        string.Trim();
        model.erase(0, model.find_first_not_of(' ')).erase(model.find_last_not_of(' ') + 1);
        break;
      default:
        String other;
        ASSERT_OK(other.Assign(argument));
        other.Swap(string);
        ASSERT_EQ(string, text);
        string = std::move(other);
    }
    ASSERT_EQ(ToStd(string), model) << "step " << step;
    ASSERT_EQ(string.CStr()[model.size()], 0);
  }
}

TEST(String, AgreesWithTheStandardWideString) { AgreesWithTheStandardString<KivBasString>(); }
TEST(String, AgreesWithTheStandardNarrowString) { AgreesWithTheStandardString<KivBasStringA>(); }

TEST(String, ShortTextNeedsNoHeap) {
  const FailingAllocations failing;
  KivBasString text;
  EXPECT_STREQ(text.CStr(), L"");
  EXPECT_OK(text.Assign(L"123456789012345"));
  EXPECT_EQ(text.PushBack(L'6'), BAS_E_OUTOFMEMORY);
  EXPECT_OK(text.Assign(nullptr));
  EXPECT_STREQ(text.CStr(), L"");
}

TEST(String, GrowsByTheContainerRule) {
  const auto capacity = [](auto string, size_t asked, KivBasGrowth growth) {
    EXPECT_OK(string.Reserve(asked, growth));
    return string.Capacity();
  };
  EXPECT_EQ(capacity(KivBasString(), 16, KivBasGrowth::kAmortised), 16u);
  EXPECT_EQ(capacity(KivBasString(), 17, KivBasGrowth::kAmortised), 129u);
  EXPECT_EQ(capacity(KivBasString(), 17, KivBasGrowth::kExact), 17u);
  EXPECT_EQ(capacity(KivBasString(), 200, KivBasGrowth::kAmortised), 300u);
  EXPECT_EQ(capacity(KivBasStringA(), 100, KivBasGrowth::kAmortised), 257u);
}

TEST(String, SizesThatOverflowAreALackOfMemory) {
  KivBasString text;
  ASSERT_OK(text.Assign(L"a text that lives on the heap"));
  const wchar_t elsewhere[] = L"x";
  const KivBasStringView half(elsewhere, 0x80000000);
  EXPECT_EQ(text.Reserve(0xFFFFFFF0, KivBasGrowth::kAmortised), BAS_E_OUTOFMEMORY);
  EXPECT_EQ(text.Reserve(0x80000020), BAS_E_OUTOFMEMORY);
  EXPECT_EQ(text.SetLength(0xFFFFFFFE), BAS_E_OUTOFMEMORY);
  EXPECT_EQ(text.Append(half, half), BAS_E_OUTOFMEMORY);
  EXPECT_EQ(text.AsStringBuffer().Append(half, half), BAS_E_OUTOFMEMORY);
  EXPECT_EQ(text, L"a text that lives on the heap");
}

TEST(String, ALackOfMemoryChangesNothing) {
  const std::wstring old(20, L'a');
  const std::wstring longer(300, L'b');
  const std::function<KivBasResult(KivBasString&)> operations[] = {
      [&](KivBasString& text) { return text.Assign(longer); },
      [&](KivBasString& text) { return text.Concat(text, longer); },
      [&](KivBasString& text) { return text.Append(text, longer); },
      [&](KivBasString& text) { return text.Insert(3, longer); },
      [&](KivBasString& text) { return text.ReplaceAll(L"a", longer); },
      [&](KivBasString& text) { return text.AsStringBuffer().Concat(longer, text); },
  };
  for (const auto& operation : operations) {
    KivBasString text;
    ASSERT_OK(text.Assign(old));
    FailEachAllocation([&] { return operation(text); }, [&] { EXPECT_EQ(text, old); });
  }

  KivBasStringPair pair;
  FailEachAllocation([&] { return pair.Assign(old, longer); },
                     [&] { EXPECT_TRUE(pair.first.IsEmpty() && pair.second.IsEmpty()); });
}

TEST(String, IndexesPastTheEndAreCut) {
  KivBasString text;
  ASSERT_OK(text.Assign(L"abcdef"));
  text.Erase(10, 2);
  text.Erase(4, 0xFFFFFFFE);
  ASSERT_OK(text.Insert(99, L"!"));
  EXPECT_EQ(text, L"abcd!");
  EXPECT_EQ(text.Find(L"", 9), 9u);
  EXPECT_EQ(text.Find(L"!", 9), kKivBasNotFound);
  EXPECT_EQ(text.Mid(5).Data(), nullptr);
  ASSERT_OK(text.Substr(1, 99, text));
  EXPECT_EQ(text, L"bcd!");
}

TEST(String, SetLengthMeasuresWhatWasWrittenDirectly) {
  KivBasString text;
  ASSERT_OK(text.Reserve(40));
  wcscpy(text.Data(), L"written by the system");
  ASSERT_OK(text.SetLength(kKivBasToEnd));
  EXPECT_EQ(text, L"written by the system");
}

TEST(String, ReplaceAllEnds) {
  KivBasString text;
  ASSERT_OK(text.Assign(L"aXaa"));
  EXPECT_OK(text.ReplaceAll(L"a", L"aa"));
  EXPECT_EQ(text.ReplaceAll(L"x", L"y"), BAS_S_NOT_FOUND);
  EXPECT_EQ(text.ReplaceAll(L"", L"y"), BAS_E_INVALIDARG);
  EXPECT_EQ(text, L"aaXaaaa");
}

TEST(String, OrderIsThatOfTheStoredBytes) {
  EXPECT_EQ(KivBasStringView(L"\u0100").Compare(L"\u00FF"), -1);
  EXPECT_EQ(KivBasStringView(L"abc").Compare(L"ab"), 1);
  EXPECT_EQ(KivBasStringView().Compare(L""), 0);
}

TEST(String, Split) {
  using enum KivBasSplit;
  const struct {
    KivBasStringView text;
    KivBasSplit mode;
    std::vector<std::wstring> parts;
  } cases[] = {
      {L"a,,b;", kKeepAll, {L"a", L"", L"b", L""}},
      {L"a,, b", kDropEmpty, {L"a", L" b"}},
      {L"\va\t, ,b\r\n", kTrim, {L"a", L"", L"b"}},
      {L" a , ,b ", kTrimAndDropEmpty, {L"a", L"b"}},
      {L"   ", kTrimAndDropEmpty, {}},
      {L"", kKeepAll, {L""}},
      {L"", kDropEmpty, {}},
  };
  KivBasStringVector parts;
  for (const auto& [text, mode, expected] : cases) {
    ASSERT_OK(KivBasSplitText(text, L",;", mode, parts));
    EXPECT_TRUE(std::equal(parts.begin(), parts.end(), expected.begin(), expected.end())) << ToStd(text);
  }
}

TEST(TextSink, CollectsCopies) {
  KivBasString text;
  KivBasStringSink sink(text);
  KivBasStringVector strings;
  KivBasStringVectorSink collector(strings);
  ASSERT_OK(collector.Add(sink));
  ASSERT_OK(sink.Assign(L"one"));
  ASSERT_OK(collector.Add(sink));
  EXPECT_EQ(collector.Reserve(SIZE_MAX), BAS_E_OUTOFMEMORY);
  ASSERT_EQ(strings.Size(), 2u);
  EXPECT_EQ(strings[0], L"");
  EXPECT_EQ(strings[1], L"one");
}

}  // namespace
