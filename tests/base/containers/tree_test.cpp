/*
 * Runs random operations on the tree links and the map, each beside a plain model, and compares
 * the two after every step. Smaller tests fix the order of string keys, the replacing of entries
 * that are already present, and that a failed allocation leaves a container as it was. The random
 * sequences have fixed seeds, so a failing step comes again on the next run.
 */
#include "base/containers/tree.h"

#include <map>
#include <random>
#include <vector>

#include "base/containers/header_line_set.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"

namespace {

// The black nodes on every path down from the node, or -1 when the subtree breaks a rule.
int BlackHeight(const KivBasTreeNode* node, const KivBasTreeNode* parent) {
  if (!node) return 0;
  // The parent link must lead back to where the walk came from, the root must be black, and a red
  // node may not have a red parent.
  if (node->parent != parent || (node->red && (!parent || parent->red))) return -1;
  const int height = BlackHeight(node->child[kKivBasTreeLeft], node);
  // The right side needs no test for -1 of its own: the left height is not negative here, so -1
  // differs from it.
  if (height < 0 || height != BlackHeight(node->child[kKivBasTreeRight], node)) return -1;
  return node->red ? height : height + 1;
}

TEST(TreeLinks, StayBalancedAndInOrder) {
  std::mt19937 random(3);
  KivBasTreeLinks links;
  std::vector<std::unique_ptr<KivBasTreeNode>> order;
  for (int step = 0; step < 10000; ++step) {
    // A thousand steps that insert two times in three alternate with a thousand that remove two
    // times in three, so the tree is both filled and drained.
    const bool growing = step / 1000 % 2 == 0;
    if (order.empty() || random() % 3 < (growing ? 2u : 1u)) {
      const auto place = order.begin() + random() % (order.size() + 1);
      // Taken before the insert below, which invalidates the place. The nodes themselves stay
      // where they are, as the vector holds pointers to them.
      KivBasTreeNode* const successor = place == order.end() ? nullptr : place->get();
      links.LinkBefore(successor, order.insert(place, std::make_unique<KivBasTreeNode>())->get());
    } else {
      const auto place = order.begin() + random() % order.size();
      // The node has to leave the tree before the erase frees it.
      links.Unlink(place->get());
      order.erase(place);
    }
    ASSERT_GE(BlackHeight(links.Root(), nullptr), 0) << "step " << step;
    KivBasTreeNode* node = links.First();
    // Walks forward from the first node; the check after the loop makes sure that the walk ends
    // where the model does.
    for (const auto& expected : order) ASSERT_TRUE(std::exchange(node, links.Next(node)) == expected.get());
    ASSERT_EQ(node, nullptr);
  }
}

TEST(Map, AgreesWithTheStandardOne) {
  std::mt19937 random(4);
  KivBasMap<uint32_t, std::shared_ptr<int>> map;
  std::map<uint32_t, std::shared_ptr<int>> model;
  const auto same = [](const auto& ours, const auto& theirs) {
    return ours.key == theirs.first && ours.value == theirs.second;
  };
  for (int step = 0; step < 10000; ++step) {
    // The 128 possible keys are spread up to 0xFE000000, so half of them have the top bit set, and
    // an order that took keys as signed would differ from the model's.
    const uint32_t key = random() % 128 << 25;
    if (random() % 2 == 0) {
      const auto value = std::make_shared<int>();
      const bool added = model.insert_or_assign(key, value).second;
      decltype(map)::Iterator position;
      // Insert replaces the value of a key that is present and tells so by its result.
      ASSERT_EQ(map.Insert(key, value, &position), added ? BAS_OK : BAS_S_ALREADY_PRESENT);
      ASSERT_EQ(position->value, value);
    } else if (const auto bound = model.lower_bound(key); bound != model.end()) {
      ASSERT_TRUE(same(*map.LowerBound(key), *bound));
      const auto [first, last] = map.EqualRange(key);
      ASSERT_EQ(first != last, model.contains(key));
      ASSERT_EQ(map.EraseKey(key), model.erase(key) != 0 ? BAS_OK : BAS_S_NOT_FOUND);
    }
    ASSERT_EQ(map.Size(), model.size());
    // Going backwards from end() tests the step to the previous node, including the one from the
    // end to the last.
    auto position = map.end();
    for (auto expected = model.rbegin(); expected != model.rend(); ++expected)
      ASSERT_TRUE(same(*--position, *expected));
    ASSERT_TRUE(position == map.begin());
  }

  map.EraseRange(map.LowerBound(0x80000000u), map.end());
  // The model holds one reference to each value and the map a second, so a count of 1 shows that
  // an erased entry let go of its value.
  for (const auto& [key, value] : model) EXPECT_EQ(value.use_count(), key < 0x80000000u ? 2 : 1);
  map.Clear();
  EXPECT_TRUE(map.IsEmpty());
  for (const auto& [key, value] : model) EXPECT_EQ(value.use_count(), 1);
}

TEST(Set, OrdersStringsByTheirStoredBytes) {
  KivBasStringSet set;
  // The low byte of a character is stored first: U+0100 is 00 01 and comes before "B", 42 00,
  // while U+00FF is FF 00 and comes last.
  for (const wchar_t* key : {L"\u00FF", L"ab", L"a", L"B", L"\u0100", L""}) ASSERT_OK(set.Insert(key));
  std::wstring walk;
  for (const KivBasString& key : set) walk += ToStd(key) + L'|';
  EXPECT_EQ(walk, L"|\u0100|B|a|ab|\u00FF|");
}

TEST(Set, KeepsOneHeaderLineForEachName) {
  KivBasStringSetA lines;
  EXPECT_OK(lines.Insert("Accept: a"));
  EXPECT_OK(lines.Insert("Accept-Encoding: c"));
  // Names are compared without case up to the colon, and the new line takes the place of the old
  // one.
  EXPECT_EQ(lines.Insert("ACCEPT: b"), BAS_S_ALREADY_PRESENT);
  ASSERT_TRUE(lines.Contains("accept"));
  EXPECT_EQ(*lines.Find("accept"), "ACCEPT: b");
  // A name comes before the longer names that begin with it.
  ASSERT_EQ(lines.Size(), 2u);
  EXPECT_EQ(*lines.begin(), "ACCEPT: b");
}

TEST(Map, FindOrAddLeavesAValueAlone) {
  KivBasStringMap<int> counts;
  KivBasStringMap<int>::Iterator position;
  ASSERT_OK(counts.FindOrAdd(L"key", position));
  // A value that was just added is 0. It becomes 1 through the position, and the second call must
  // not reset it.
  EXPECT_EQ(position->value++, 0);
  EXPECT_EQ(counts.FindOrAdd(L"key", position), BAS_S_ALREADY_PRESENT);
  EXPECT_EQ(*counts.FindValue(L"key"), 1);
  EXPECT_EQ(counts.FindValue(L"Key"), nullptr);
}

TEST(Map, ALackOfMemoryChangesNothing) {
  const std::wstring key(20, L'k');
  const std::wstring value(20, L'v');
  KivBasTextMap map;
  FailEachAllocation([&] { return map.Insert(key, value); }, [&] { EXPECT_TRUE(map.IsEmpty()); });
  // The key is present by now, so this replaces its value; until that succeeds the old value has
  // to stay.
  FailEachAllocation([&] { return map.Insert(key, key); }, [&] { EXPECT_EQ(*map.FindValue(key), value); });

  KivBasTextMap copy;
  ASSERT_OK(map.Insert(value, value));
  ASSERT_OK(copy.Insert(L"old", L"entry"));
  // The old entry has to outlive each failed attempt, so Assign may not clear the map before the
  // whole copy is made.
  FailEachAllocation([&] { return copy.Assign(map); }, [&] { EXPECT_TRUE(copy.Size() == 1 && copy.Contains(L"old")); });
  EXPECT_EQ(copy.Size(), 2u);
  EXPECT_EQ(*copy.FindValue(key), key);
}

}  // namespace
