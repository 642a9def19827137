#include <string>

#include "api/json/engine_bodies.h"
#include "api/options/command_line.h"
#include "api/options/params.h"
#include "ipc/results.h"
#include "tests/api/options/options_text.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/timing.h"

namespace {

std::string Document(const std::string& params) { return R"({"data_version":1,"params":[)" + params + "]}"; }

TEST(CommandLine, ReadsTheRequest) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"", L""},
      {LR"(/install="A,b_1, ,C-d")", L"install:a,b_1,c-d"},
      {L"-INSTALL:a /install=b /unknown", L"install:a"},
      {L"/uninstall=a,ALL,b", L"uninstall:*"},
      {L"/repair=B,a", L"repair:b,a"},
      {L"/update /mode=OFFLINE", L"update offline"},
      {L"/pck=QUJD /mode=online", L"pck:QUJD"},
      {L"/Fmw.pkg=x /fmw.pkg=y /a.B.c=1", L"a.B.c=1 fmw.pkg=x fmw.pkg=y"},
      {L"/.a=1 /a.=1 /a.b", L""},
  };
  KivSetupCommandLine options({});
  for (const auto& [text, expected] : cases) {
    EXPECT_OK(options.Parse(text)) << text;
    EXPECT_EQ(Describe(options), expected) << text;
    EXPECT_EQ(ToStd(options.GetText()), text);
  }
}

TEST(CommandLine, ReadsTheBootstrapsOwnOptions) {
  KivSetupCommandLine options({});
  ASSERT_OK(options.Parse(LR"(/crash /packagedir="D:\my pkg\\" /apidlldir=C:\t)"));
  EXPECT_TRUE(options.IsCrash() && options.HasPackageDir() && options.HasApiDllDir());
  EXPECT_EQ(ToStd(options.GetPackageDir()), LR"(D:\my pkg\)");
  EXPECT_EQ(ToStd(options.GetApiDllDir()), LR"(C:\t)");
  ASSERT_OK(options.Parse(L"/update"));
  EXPECT_FALSE(options.IsCrash() || options.HasPackageDir() || options.HasApiDllDir());
}

TEST(CommandLine, RefusesContradictionsAndHostileNamesAndKeepsNothing) {
  for (const std::wstring text :
       {L"/install=all", L"/install", L"/uninstall=,", L"/repair", L"/update=1", L"/install=a /update",
        L"/crash /install=a", L"/pck=x /repair=all", LR"(/install=..\..\x)", L"/uninstall=a.b", LR"(/repair="a b")",
        L"/install=a,evil.example#", L"/install=\u212Aiv"}) {
    KivSetupCommandLine options({});
    EXPECT_EQ(options.Parse(text + L" /mode=offline /a.b=c"), BAS_E_INVALID_DATA) << text;
    EXPECT_EQ(Describe(options), L"") << text;
  }
}

TEST(CommandLine, TakesFromTheFileWhatItLeavesOpen) {
  const struct {
    const wchar_t* command_line;
    const char* params;
    const wchar_t* expected;
  } cases[] = {
      {L"/mode=offline", R"({"install":"a","beta":""})", L"install:a offline beta"},
      {L"/install=b", R"({"install":"a","beta":"","mode":"offline"})", L"install:b offline beta"},
      {L"/pck=x", R"({"install":"a","beta":""})", L"pck:x"},
      {L"/uninstall=a", R"({"repair":"b","beta":"","mode":"offline"})", L"uninstall:a offline"},
      {L"", R"({"update":"","beta":""})", L"update"},
      {L"/a.x=own", R"({"A.X":"file","a.y":"1","b.z":"1","b.empty":""},{"b.z":"2"})", L"a.x=own a.y=1 b.z=1 b.z=2"},
      // A file that is faulty leaves the command line to count alone.
      {L"", R"({"install":"a","repair":"b","mode":"offline"})", L""},
      {L"", R"({"install":"..\\a"})", L""},
      {L"/repair=a", "no json", L"repair:a"},
  };
  const ScratchFolder folder;
  KivSetupCommandLine options({});
  for (const auto& [command_line, params, expected] : cases) {
    EXPECT_OK(options.Parse(command_line, folder.Write(L"products.cfg", Document(params)))) << params;
    EXPECT_EQ(Describe(options), expected) << params;
  }
  EXPECT_OK(options.Parse(L"/update", folder / L"missing.cfg"));
  EXPECT_EQ(Describe(options), L"update");
}

// Each of the file's properties is looked up among those that the command line gives for its product.
TEST(CommandLine, TakesTheFilesPropertiesInTimeThatGrowsWithTheirNumber) {
  const ScratchFolder folder;
  const auto merging = [&folder](int count) {
    std::wstring command_line;
    std::string params;
    for (int i = 0; i < count; ++i) {
      command_line += L" /a.own" + std::to_wstring(i) + L"=1";
      params += (params.empty() ? "" : ",") + ("\"a.file" + std::to_string(i) + "\":\"2\"");
    }
    const std::wstring path = folder.Write(L"p" + std::to_wstring(count) + L".cfg", Document("{" + params + "}"));
    return [command_line, path, count] {
      KivSetupCommandLine options({});
      EXPECT_OK(options.Parse(command_line.c_str(), path.c_str()));
      EXPECT_EQ(options.GetProperties().FindValue(L"a")->Size(), static_cast<size_t>(2 * count));
    };
  };
  EXPECT_LT(TimeGrowth(merging(1'000), merging(1'000 * kGrowthSizeRatio)), kLinearGrowthBound);
}

TEST(Params, ObjectsAddUpAndStrangersAreSkipped) {
  const ScratchFolder folder;
  KivSetupParams params({});
  ASSERT_OK(params.Parse(folder.Write(L"a.cfg", R"({"data_version":1,"params":[
      {"Install":"A, B","mode":"OFFLINE","Fmw.pkg":"x","other":"1","dot.":"1","update":true}, 7,
      {"install":"c","mode":"online","Fmw.pkg":"y","uninstall":"All"}],
    "post_install_steps":[{"PCK":"one","url":"u"},"two",{"pck":3},{"pck":"four"}]})")));
  EXPECT_EQ(Describe(params), L"install:a,b,c uninstall:* offline Fmw.pkg=x Fmw.pkg=y");
  EXPECT_EQ(Joined(params.GetPostInstallSteps()), L"one,four");
  KivBasStringPairList properties;
  EXPECT_EQ(params.GetProductProperties(L"fmw", properties), FMW_E_NO_ENDPOINT);
  EXPECT_OK(params.GetProductProperties(L"Fmw", properties));
  EXPECT_EQ(properties.Size(), 2u);

  ASSERT_OK(params.Parse(folder.Write(L"b.cfg", Document(""))));
  EXPECT_EQ(Describe(params) + Joined(params.GetPostInstallSteps()), L"");
}

TEST(Params, RefusesOtherShapes) {
  const ScratchFolder folder;
  KivSetupParams params({});
  for (const std::string& document : std::initializer_list<std::string>{
           R"({"data_version":"1","params":[]})", R"({"data_version":1.0,"params":[]})", R"({"data_version":1})",
           R"({"data_version":1,"params":{}})", R"({"data_version":1,"params":[],"post_install_steps":null})",
           Document(R"({"install":"all"})"), Document(R"({"uninstall":"all,a"})"), Document(R"({"repair":"a/b"})")}) {
    EXPECT_EQ(params.Parse(folder.Write(L"products.cfg", document)), BAS_E_INVALID_DATA) << document;
  }
  EXPECT_EQ(params.Parse(folder / L"missing.cfg"), BAS_E_FILE_NOT_FOUND);
}

TEST(ProductList, EndsAtAHostileName) {
  KivBasStringVector names;
  EXPECT_EQ(SetupJsonReadProducts(LR"({"data_version":1,"products":["a","..\\b","c"]})", names), BAS_E_INVALID_DATA);
  EXPECT_EQ(Joined(names), L"a");
}

}  // namespace
