#include "engine/phases/product_order.h"

#include "engine/phases/execution_calculator.h"
#include "tests/engine/phases/phase_fixture.h"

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

TEST(ProductOrder, RemovalGoesFromTheDependentsAndInstallingTheOtherWay) {
  const std::pair<Requirements, Names> cases[] = {
      {{}, {}},
      {{{L"C", {}}, {L"A", {L"B"}}, {L"B", {}}}, {L"A", L"B", L"C"}},
      {{{L"Z", {L"A"}}, {L"A", {}}, {L"M", {}}}, {L"M", L"Z", L"A"}},
      {{{L"A", {}}, {L"B", {L"A"}}, {L"C", {L"A"}}, {L"D", {L"C", L"B"}}}, {L"D", L"B", L"C", L"A"}},
      {{{L"A", {}}, {L"B", {L"a", L"unknown"}}}, {L"A", L"B"}},
  };
  for (const auto& [requirements, removal] : cases) {
    KivBasStringVector ordered = ToList({L"stale"});
    EXPECT_OK(
        KivSetupProductOrder::Order(ToDependencies(requirements), KivSetupProductOrder::kDependentsFirst, ordered));
    EXPECT_EQ(ToNames(ordered), removal);
    EXPECT_OK(KivSetupProductOrder::Order(ToDependencies(requirements), KivSetupProductOrder::kRequiredFirst, ordered));
    EXPECT_EQ(ToNames(ordered), Names(removal.rbegin(), removal.rend()));
  }
}

TEST(ProductOrder, ACycleIsRefusedAndLeavesTheListAlone) {
  for (const Requirements& cycle : {Requirements{{L"A", {L"A"}}}, {{L"A", {}}, {L"B", {L"C"}}, {L"C", {L"B"}}}}) {
    KivBasStringVector ordered = ToList({L"kept"});
    EXPECT_EQ(KivSetupProductOrder::Order(ToDependencies(cycle), KivSetupProductOrder::kRequiredFirst, ordered),
              BAS_E_INVALID_DATA);
    EXPECT_EQ(ToNames(ordered), Names{L"kept"});
  }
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
