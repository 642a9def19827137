#include "base/text/text_buffer.h"

#include "base/text/bounded_text.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"

namespace {

TEST(TextBuffer, AFixedOneNeverGrows) {
  wchar_t array[4];
  KivBasTextBuffer buffer(array);
  size_t needed = 0;
  EXPECT_OK(buffer.Append(L"ab", L'c'));
  EXPECT_EQ(buffer.AppendChar(L'd'), BAS_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(KivBasTextBufferAssign(L"wxyz", buffer, &needed), BAS_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(needed, 5u);
  EXPECT_EQ(KivBasTextBufferAssignRange(L"wxyz", 3, 2, buffer), BAS_E_INVALIDARG);
  EXPECT_STREQ(array, L"abc");

  array[3] = L'd';
  EXPECT_EQ(buffer.SetLength(kKivBasToEnd), BAS_E_INVALID_DATA);
  array[2] = 0;
  EXPECT_OK(buffer.SetLength(kKivBasToEnd));
  EXPECT_EQ(buffer.View(), L"ab");
}

TEST(TextBuffer, AnOwnedOneKeepsItsTextWhenItCannotGrow) {
  KivBasTextBuffer buffer;
  ASSERT_OK(buffer.Assign(L"abc"));
  FailEachAllocation([&] { return buffer.Append(buffer, buffer); }, [&] { EXPECT_STREQ(buffer.CStr(), L"abc"); });
  EXPECT_EQ(buffer.SetLength(0xFFFFFFFE), BAS_E_OUTOFMEMORY);
  EXPECT_EQ(buffer.Reserve(0x80000000), BAS_E_OUTOFMEMORY);
  EXPECT_STREQ(buffer.CStr(), L"abcabcabc");
  ASSERT_OK(buffer.Assign(nullptr));
  EXPECT_EQ(buffer.Capacity(), 0u);
}

TEST(TextBuffer, ErasesAfterTheRedirectorPrefix) {
  KivBasTextBuffer buffer;
  ASSERT_OK(buffer.Assign(L"\\Device\\LanmanRedirector\\;Z:01\\host"));
  buffer.EraseAfterRedirectorPrefix(6);
  EXPECT_STREQ(buffer.CStr(), L"\\Device\\LanmanRedirector\\host");
  buffer.EraseAfterRedirectorPrefix(kKivBasToEnd);
  EXPECT_EQ(buffer.View(), L"\\Device\\LanmanRedirector\\");
}

TEST(StringBuffer, MoveFromExchangesStringsAndCopiesOtherOwners) {
  KivBasString first;
  KivBasString second;
  KivBasTextBuffer third;
  ASSERT_OK(first.Assign(L"a text that lives on the heap"));
  const wchar_t* const block = first.CStr();
  ASSERT_OK(second.AsStringBuffer().MoveFrom(first.AsStringBuffer()));
  EXPECT_EQ(second.CStr(), block);

  ASSERT_OK(third.AsStringBuffer().MoveFrom(second.AsStringBuffer()));
  ASSERT_OK(first.AsStringBuffer().MoveFrom(third.AsStringBuffer()));
  EXPECT_EQ(first, L"a text that lives on the heap");
  EXPECT_EQ(third.View(), second);
}

TEST(FillAndGrow, AsksAtMostTwice) {
  std::wstring answer(40, L'x');
  size_t growth = 0;
  int calls = 0;
  const auto query = [&](KivBasTextBuffer& out, size_t* needed) {
    ++calls;
    return KivBasTextBufferAssign(answer.append(growth, L'y'), out, needed);
  };
  KivBasString text;
  EXPECT_OK(KivBasFillAndGrow(query, text));
  EXPECT_EQ(text, answer);
  EXPECT_EQ(calls, 2);

  answer = L"short";
  EXPECT_OK(KivBasFillAndGrow(query, text));
  EXPECT_EQ(text, answer);
  EXPECT_EQ(calls, 3);

  growth = 1;
  EXPECT_EQ(KivBasFillAndGrow(query, text), BAS_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(text, L"");
  EXPECT_EQ(calls, 5);
}

TEST(BoundedText, CopiesWholeOrNotAtAll) {
  wchar_t array[4];
  EXPECT_EQ(KivBasTextCopy(array, 0, L""), BAS_E_INVALIDARG);
  EXPECT_EQ(KivBasTextCopyRange(array, 4, L"abc", 2, 0xFFFFFFFF), BAS_E_INVALIDARG);
  EXPECT_OK(KivBasTextCopyRange(array, 4, L"abcde", 1, 3));
  EXPECT_OK(KivBasTextCopy(array, 4, array + 1));
  EXPECT_STREQ(array, L"cd");
  EXPECT_EQ(KivBasTextCopy(array, 4, L"abcd"), BAS_E_BUFFER_TOO_SMALL);
  EXPECT_STREQ(array, L"");
}

TEST(BoundedText, AppendsWholeOrNotAtAll) {
  wchar_t array[4] = L"ab";
  EXPECT_EQ(KivBasTextAppend(array, 4, L"cd"), BAS_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(KivBasTextAppend(array, 2, L""), BAS_E_NOT_TERMINATED);
  EXPECT_OK(KivBasTextAppend(array, 4, L"c"));
  EXPECT_STREQ(array, L"abc");
  size_t length = 1;
  EXPECT_OK(KivBasTextAppend(array, 4, L"x", &length));
  EXPECT_STREQ(array, L"ax");
  EXPECT_EQ(length, 2u);
}

}  // namespace
