/*
 * Runs the two preparation steps against a small package and checks which products get loaded,
 * which folders the variables name and which events the engine raises. SetUp fills the package and
 * the backup record first and then derives the component data that both steps take. Every run uses
 * a new step object, so what carries over between runs in a test is the context, the component
 * data and the folders.
 */
#include "base/encoding/base64.h"
#include "engine/phases/prepare_setup.h"
#include "engine/phases/prepare_ui.h"
#include "tests/engine/phases/phase_fixture.h"

namespace {

// Made by gcab: libcef.dll holds "cef" and icudt.dll "icu".
constexpr KivBasStringViewA kBrowserCabinet =
    "TVNDRgAAAABvAAAAAAAAACwAAAAAAAAAAwEBAAIAAAAAAAAAYQAAAAEAAAADAAAAAAAAAAAAIVAAACAAbGliY2VmLmRsbAADAAAA"
    "AwAAAAAAIVAAACAAaWN1ZHQuZGxsABAGYGkGAAYAY2VmaWN1";

class PrepareSteps : public PhaseTest {
 protected:
  void SetUp() override {
    PhaseTest::SetUp();
    for (const wchar_t* component : {L"swrkx", L"sldoc", L"uispx", L"uispc", L"p_newx"})
      Offer({}, component, 1, component);
    // Lists and writes one of the two browser files, so the browser starts out incomplete in each
    // test.
    Offer({}, L"suidllx", 1, L"libcef.dll");
    // Known to the backup record alone, with no file in the package: this is the installed product
    // "old".
    ASSERT_OK(backup->SetComponent({}, L"p_oldx", 1, {}));
    ASSERT_OK(CreateComponentData(*context, {}, components));
  }

  Names Loaded() const {
    KivBasStringVector names;
    EXPECT_OK(manager->GetProductNames(names));
    return ToNames(names);
  }

  KivBasRefPtr<KivSetupComponentData> components;
};

TEST_F(PrepareSteps, InstalledAndRequestedProductsAreLoadedAndMayBeAskedForAgain) {
  EXPECT_OK(KivSetupPrepareSetup(*context, *components).Run(ToList({L"new"})));
  EXPECT_OK(KivSetupPrepareSetup(*context, *components).Run(ToList({L"new", L"old"})));
  EXPECT_EQ(Loaded(), (Names{L"new", L"old"}));
  EXPECT_EQ(Variable(svSetupWrkDir), scratch / L"package");
}

TEST_F(PrepareSteps, AHostileNameLoadsNothingAndTheEndIsAnnouncedDespiteAFailingListener) {
  listener_result = BAS_E_FAIL;
  // "new" is a valid name and comes first, yet it is not loaded either, so the names must all be
  // checked before the first load.
  EXPECT_TRUE(Failed(KivSetupPrepareSetup(*context, *components).Run(ToList({L"new", L"x\\..\\y"}))));
  EXPECT_EQ(events, (Names{L"prepare_setup_started",
                           LR"(prepare_setup_finished{"canceled":false,"data_version":1,"result":-536805307})"}));
  EXPECT_EQ(Loaded(), Names{});
}

TEST_F(PrepareSteps, TheBrowserIsUsedInPlaceOnlyWhenItIsComplete) {
  EXPECT_EQ(KivSetupPrepareUi(*context, *components).Run(), BAS_E_FILE_NOT_FOUND);
  EXPECT_EQ(Variable(svChromiumDir), L"(not set)");

  // The component still lists just libcef.dll, so it is the file on the disk that makes the
  // browser complete.
  scratch.Write(L"package\\icudt.dll");
  EXPECT_OK(KivSetupPrepareUi(*context, *components).Run());
  EXPECT_EQ(Variable(svChromiumDir), scratch / L"package");
  EXPECT_EQ(Variable(svSetupUiDir), scratch / L"package");
}

TEST_F(PrepareSteps, APackedBrowserIsUnpackedUnlessTheSetupIsCanceled) {
  KivBasByteVector cabinet;
  ASSERT_OK(KivBasBase64Decode(kBrowserCabinet, cabinet));
  // Built from iterators because the cabinet contains zero bytes, at which a C string would end.
  scratch.Write(L"package\\suidllx.cab", std::string(cabinet.begin(), cabinet.end()));
  scratch.Write(L"temp\\unpack\\libcef.dll", "an older one");

  Cancel();
  EXPECT_EQ(KivSetupPrepareUi(*context, *components).Run(), BAS_E_ABORTED);
  EXPECT_EQ(events.back(), LR"(prepare_ui_finished{"canceled":true,"data_version":1,"result":-536805289})");
  // Looks for icudt.dll because libcef.dll was already there before the run and its presence would
  // prove nothing.
  EXPECT_FALSE(scratch.Has(L"temp\\unpack\\icudt.dll"));

  // Clearing the variable is enough to let the next run through. That run must also overwrite the
  // older libcef.dll.
  ASSERT_OK(variables->SetBool(svCanceled, false));
  EXPECT_OK(KivSetupPrepareUi(*context, *components).Run());
  EXPECT_EQ(Variable(svChromiumDir), scratch / L"temp\\unpack");
  EXPECT_EQ(scratch.Read(L"temp\\unpack\\libcef.dll"), "cef");
  EXPECT_EQ(scratch.Read(L"temp\\unpack\\icudt.dll"), "icu");
}

}  // namespace
