#include "engine/phases/product_order.h"

#include "engine/phases/execution_calculator.h"
#include "tests/engine/phases/phase_fixture.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/timing.h"

namespace {

using enum KivSetupMode;
using Requirements = std::vector<std::pair<std::wstring, Names>>;

KivSetupProductDependencies ToDependencies(const Requirements& requirements) {
  KivSetupProductDependencies dependencies;
  for (const auto& [name, required] : requirements) {
    KivSetupProductDependency product{.required = ToList(required)};
    EXPECT_OK(product.name.Assign(name));
    EXPECT_OK(dependencies.PushBack(std::move(product)));
  }
  return dependencies;
}

// Removal takes the order given, and installing its reverse; each replaces what the list held.
void ExpectOrders(const Requirements& requirements, const Names& removal) {
  KivBasStringVector ordered = ToList({L"stale"});
  EXPECT_OK(KivSetupProductOrder::Order(ToDependencies(requirements), KivSetupProductOrder::kDependentsFirst, ordered));
  EXPECT_EQ(ToNames(ordered), removal);
  EXPECT_OK(KivSetupProductOrder::Order(ToDependencies(requirements), KivSetupProductOrder::kRequiredFirst, ordered));
  EXPECT_EQ(ToNames(ordered), Names(removal.rbegin(), removal.rend()));
}

TEST(ProductOrder, RemovalGoesFromTheDependentsAndInstallingTheOtherWay) {
  const std::pair<Requirements, Names> cases[] = {
      {{}, {}},
      {{{L"C", {}}, {L"A", {L"B"}}, {L"B", {}}}, {L"A", L"B", L"C"}},
      {{{L"Z", {L"A"}}, {L"A", {}}, {L"M", {}}}, {L"M", L"Z", L"A"}},
      {{{L"A", {}}, {L"B", {L"A"}}, {L"C", {L"A"}}, {L"D", {L"C", L"B"}}}, {L"D", L"B", L"C", L"A"}},
      {{{L"A", {}}, {L"B", {L"a", L"unknown"}}}, {L"A", L"B"}},
  };
  for (const auto& [requirements, removal] : cases) ExpectOrders(requirements, removal);
}

// Each pass walks the names in their order and takes every product that no product left requires; one that the pass
// frees goes in the same pass where its name comes later, else in the next.
TEST(ProductOrder, PassesTakeTheFreedProductsWhoseNamesComeLaterAndLeaveTheOthersForTheNext) {
  const std::pair<Requirements, Names> cases[] = {
      // Each frees the next, which comes later: one pass.
      {{{L"a", {L"b"}}, {L"b", {L"c"}}, {L"c", {}}}, {L"a", L"b", L"c"}},
      // Each frees the one before: a pass for each.
      {{{L"c", {L"b"}}, {L"b", {L"a"}}, {L"a", {}}}, {L"c", L"b", L"a"}},
      // Two that a later one frees wait for the next pass, in their own order.
      {{{L"b", {L"a"}}, {L"d", {L"c"}}, {L"a", {}}, {L"c", {}}}, {L"b", L"d", L"a", L"c"}},
      // A product is free once its last dependent goes: after it in the same pass, before it in the next.
      {{{L"m", {}}, {L"a", {L"m"}}, {L"b", {L"m"}}}, {L"a", L"b", L"m"}},
      {{{L"m", {}}, {L"a", {L"m"}}, {L"z", {L"m"}}}, {L"a", L"z", L"m"}},
      // A name that begins another comes first.
      {{{L"ab", {}}, {L"a", {L"ab"}}}, {L"a", L"ab"}},
      {{{L"a", {L"ab"}}, {L"ab", {}}, {L"B", {}}}, {L"B", L"a", L"ab"}},
      // A name required twice is one requirement; one of no record, in another case or with a blank, none.
      {{{L"a", {}}, {L"b", {L"a", L"a"}}}, {L"b", L"a"}},
      {{{L"b", {L"A", L"a ", L"gone"}}, {L"a", {}}}, {L"a", L"b"}},
  };
  for (const auto& [requirements, removal] : cases) {
    SCOPED_TRACE(&requirements - &cases[0].first);
    ExpectOrders(requirements, removal);
  }
}

TEST(ProductOrder, ACycleOrAFailedAllocationIsRefusedAndLeavesTheListAlone) {
  const Requirements cycles[] = {
      {{L"A", {L"A"}}},
      {{L"A", {}}, {L"B", {L"C"}}, {L"C", {L"B"}}},
      // The others could all be placed, in passes before and after the one that meets the cycle.
      {{L"a", {L"b"}}, {L"b", {}}, {L"m", {L"m", L"b"}}, {L"z", {L"b"}}},
      {{L"a", {L"c"}}, {L"b", {L"a"}}, {L"c", {L"b"}}, {L"d", {L"a"}}, {L"e", {}}},
  };
  for (const Requirements& cycle : cycles) {
    KivBasStringVector ordered = ToList({L"kept"});
    EXPECT_EQ(KivSetupProductOrder::Order(ToDependencies(cycle), KivSetupProductOrder::kRequiredFirst, ordered),
              BAS_E_INVALID_DATA);
    EXPECT_EQ(ToNames(ordered), Names{L"kept"});
  }

  const KivSetupProductDependencies diamond =
      ToDependencies({{L"A", {}}, {L"B", {L"A"}}, {L"C", {L"A", L"gone"}}, {L"D", {L"C", L"B"}}});
  KivBasStringVector ordered = ToList({L"kept"});
  FailEachAllocation(
      [&] { return KivSetupProductOrder::Order(diamond, KivSetupProductOrder::kRequiredFirst, ordered); },
      [&] { EXPECT_EQ(ToNames(ordered), Names{L"kept"}); });
  EXPECT_EQ(ToNames(ordered), (Names{L"A", L"C", L"B", L"D"}));
}

// Products that require one another as a tree does, each naming a product of no record too. A pass that asked, for each
// product left, whether any product left requires it would cost their square.
TEST(ProductOrder, ManyProductsCostWhatTheyAndTheirRequirementsNumber) {
  const auto ordering = [](size_t count) {
    Requirements requirements;
    for (size_t index = 0; index < count; ++index) {
      Names required{L"gone"};
      if (index > 0) required.push_back(L"p" + std::to_wstring((index - 1) / 2));
      requirements.emplace_back(L"p" + std::to_wstring(index), required);
    }
    return [products = ToDependencies(requirements), count] {
      KivBasStringVector ordered;
      EXPECT_OK(KivSetupProductOrder::Order(products, KivSetupProductOrder::kRequiredFirst, ordered));
      EXPECT_EQ(ordered.Size(), count);
    };
  };
  for (const double growth : GrowthInSteps(128, ordering)) EXPECT_LT(growth, kLinearGrowthBound);
}

using ExecutionCalculator = PhaseTest;

TEST_F(ExecutionCalculator, OrdersThroughAProductThatTakesNoPartAndWantsOneMode) {
  ProductScript& a = AddProduct(L"a");
  ProductScript& b = AddProduct(L"b", {.required = {L"c"}});
  AddProduct(L"c", {.mode = kNone, .required = {L"a"}});
  const struct {
    KivSetupMode a, b;
    KivBasResult result;
    KivSetupMode mode;
    Names ordered;
  } cases[] = {
      {kInstall, kInstall, BAS_OK, kInstall, {L"a", L"b"}},
      {kUninstall, kUninstall, BAS_OK, kUninstall, {L"b", L"a"}},
      {kNone, kUpdate, BAS_OK, kUpdate, {L"b"}},
      {kNone, kNone, BAS_OK, kNone, {}},
      {kInstall, kRepair, BAS_E_INVALID_DATA, kNone, {L"stale"}},
      {KivSetupMode{5}, kNone, BAS_E_INVALID_DATA, kNone, {L"stale"}},
  };
  for (const auto& expected : cases) {
    SCOPED_TRACE(&expected - cases);
    a.mode = expected.a;
    b.mode = expected.b;
    KivBasStringVector ordered = ToList({L"stale"});
    KivSetupMode mode = kRepair;
    EXPECT_EQ(KivSetupExecutionCalculator(*context).Calculate(ordered, mode), expected.result);
    EXPECT_EQ(mode, expected.mode);
    EXPECT_EQ(ToNames(ordered), expected.ordered);
  }
}

}  // namespace
