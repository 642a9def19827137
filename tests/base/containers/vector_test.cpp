/*
 * Checks the vector and the buffers related to it. Random operations run on a vector and on a
 * std::vector side by side, with ranges and elements taken from the vector itself, since those are
 * the arguments that a moving block would spoil. Other tests fix the growth rule, the state after
 * a failed allocation, the release of elements, and when a buffer has data or leaves the stack.
 */
#include "base/containers/vector.h"

#include <random>
#include <vector>

#include "base/containers/buffer.h"
#include "base/containers/local_buffer.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"

namespace {

template <typename T, typename Model>
bool Same(const KivBasVector<T>& vector, const std::vector<Model>& model) {
  // The form with four iterators also compares the lengths.
  return std::equal(vector.begin(), vector.end(), model.begin(), model.end());
}

template <typename T, typename MakeValue>
void AgreesWithTheStandardVector(MakeValue make_value) {
  std::mt19937 random(2);
  KivBasVector<T> vector;
  // The model's element type is whatever make_value returns, so a vector of KivBasString is
  // compared with one of std::wstring.
  std::vector<decltype(make_value(0))> model;
  for (int step = 0; step < 10000; ++step) {
    const auto value = make_value(random() % 40);
    const size_t index = random() % (model.size() + 1);
    const size_t first = random() % (model.size() + 1);
    const size_t last = first + random() % (model.size() - first + 1);
    // A copy, because std::vector may not insert or assign a range of its own elements. The tested
    // vector is given its own iterators and has to cope.
    const decltype(model) range(model.begin() + first, model.begin() + last);
    // Above 200 elements the step is always case 0, which cuts the vector down to a part of itself
    // and so bounds its size.
    switch (model.size() > 200 ? 0 : random() % 8) {
      case 0:
        ASSERT_OK(vector.AssignRange(vector.begin() + first, vector.begin() + last));
        model = range;
        break;
      case 1:
        ASSERT_OK(vector.InsertRange(index, vector.begin() + first, vector.begin() + last));
        model.insert(model.begin() + index, range.begin(), range.end());
        break;
      case 2:
        vector.EraseRange(first, last - first);
        model.erase(model.begin() + first, model.begin() + last);
        break;
      case 3:
        ASSERT_EQ(vector.EraseIf([&](const T& element) { return element == value; }), std::erase(model, value));
        break;
      case 4:
        if (model.empty()) break;
        ASSERT_OK(vector.PushBack(vector.Front()));
        model.push_back(model.front());
        break;
      case 5:
        // Called before the check for an empty model, as popping from an empty vector has to do
        // nothing.
        vector.PopBack();
        if (!model.empty()) model.pop_back();
        break;
      default:
        ASSERT_OK(vector.Insert(index, value));
        model.insert(model.begin() + index, value);
    }
    ASSERT_TRUE(Same(vector, model)) << "step " << step;

    // A copy has no room to spare, so the next growth moves the block away under its arguments.
    KivBasVector<T> copy;
    if (step % 4 != 0) continue;
    ASSERT_OK(copy.Assign(vector));
    vector = std::move(copy);
  }
}

TEST(Vector, OfNumbersAgreesWithTheStandardOne) {
  AgreesWithTheStandardVector<uint32_t>([](uint32_t number) { return number; });
}

TEST(Vector, OfStringsAgreesWithTheStandardOne) {
  AgreesWithTheStandardVector<KivBasString>([](uint32_t number) { return std::wstring(number, L'x'); });
}

template <typename T>
size_t CapacityFor(size_t count, KivBasGrowth growth = KivBasGrowth::kAmortised) {
  KivBasVector<T> vector;
  const KivBasResult result = vector.Reserve(count, growth);
  // Either the capacity suffices and the call succeeds, or the call reports a lack of memory.
  EXPECT_EQ(result, vector.Capacity() >= count ? BAS_OK : BAS_E_OUTOFMEMORY);
  return vector.Capacity();
}

// Below 256 bytes growth adds two elements, so 255 gives 257, and 63 numbers of four bytes give
// 65. From 256 bytes on it adds half: 256 gives 384, and 64 numbers give 96.
TEST(Vector, GrowthRule) {
  EXPECT_EQ(CapacityFor<uint8_t>(0), 0u);
  EXPECT_EQ(CapacityFor<uint8_t>(255), 257u);
  EXPECT_EQ(CapacityFor<uint8_t>(256), 384u);
  EXPECT_EQ(CapacityFor<uint8_t>(10, KivBasGrowth::kExact), 10u);
  EXPECT_EQ(CapacityFor<uint32_t>(63), 65u);
  EXPECT_EQ(CapacityFor<uint32_t>(64), 96u);
  // With its half added this is 0x100000008, and the exact request below is 0x100000004 bytes:
  // neither fits in 32 bits, so both are refused.
  EXPECT_EQ(CapacityFor<uint8_t>(0xAAAAAAB0), 0u);
  EXPECT_EQ(CapacityFor<uint32_t>(0x40000001, KivBasGrowth::kExact), 0u);
}

TEST(Vector, ALackOfMemoryChangesNothing) {
  const std::vector<std::wstring> old = {std::wstring(20, L'a'), L"b", std::wstring(30, L'c')};
  KivBasStringVector source;
  for (const auto& text : old) ASSERT_OK(source.PushBack(text));
  const std::function<KivBasResult(KivBasStringVector&)> operations[] = {
      [&](KivBasStringVector& strings) { return strings.PushBack(source[0]); },
      [&](KivBasStringVector& strings) { return strings.Insert(1, source[0]); },
      [&](KivBasStringVector& strings) { return strings.InsertRange(1, source.begin(), source.end()); },
      [&](KivBasStringVector& strings) { return strings.AssignRange(source.begin() + 1, source.end()); },
      [&](KivBasStringVector& strings) { return strings.Resize(9); },
  };
  for (const auto& operation : operations) {
    KivBasStringVector strings;
    // Each operation begins with a fresh copy, so that what an earlier one changed is not compared
    // with the old strings.
    ASSERT_OK(strings.Assign(source));
    FailEachAllocation([&] { return operation(strings); }, [&] { EXPECT_TRUE(Same(strings, old)); });
  }

  KivBasStringVector strings;
  // The element may be moved from only once there is room for it: after a failed try the source
  // must still hold its text, which the next try needs.
  FailEachAllocation([&] { return strings.PushBack(std::move(source[0])); }, [&] { EXPECT_EQ(source[0], old[0]); });
}

TEST(Vector, ReleasesEveryElementOnce) {
  const auto counted = std::make_shared<int>();
  {
    KivBasVector<std::shared_ptr<int>> vector;
    for (int i = 0; i < 100; ++i) ASSERT_OK(vector.Insert(0, counted));
    vector.EraseRange(10, 30);
    ASSERT_OK(vector.Resize(50));
    // Of 100 references 30 are erased and 20 cut off by the resize; the 50 left and the local one
    // make 51.
    EXPECT_EQ(counted.use_count(), 51);
  }
  EXPECT_EQ(counted.use_count(), 1);
}

TEST(VectorBuffer, HasNoDataWhileItIsEmpty) {
  KivBasByteVector bytes;
  KivBasVectorBuffer buffer(bytes);
  ASSERT_OK(buffer.Reserve(10));
  // Reserved room alone gives no pointer; the data appears with the first size above zero and is
  // then the vector's own.
  EXPECT_EQ(buffer.Data(), nullptr);
  ASSERT_OK(buffer.Resize(11));
  EXPECT_EQ(buffer.Data(), bytes.Data());
  EXPECT_EQ(bytes.Size(), 11u);
}

TEST(LocalBuffer, LeavesTheStackOnlyWhenItMust) {
  KivBasLocalBuffer256 buffer;
  const wchar_t* const on_stack = buffer.Data();
  ASSERT_OK(buffer.Reserve(256));
  // 256 characters fit on the stack, and one more needs an allocation. While that fails the buffer
  // keeps its place on the stack, and when it succeeds the capacity is exactly what was asked for.
  FailEachAllocation([&] { return buffer.Reserve(257); }, [&] { EXPECT_EQ(buffer.Data(), on_stack); });
  EXPECT_NE(buffer.Data(), on_stack);
  EXPECT_EQ(buffer.Capacity(), 257u);
}

}  // namespace
