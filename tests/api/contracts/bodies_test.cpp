#include <bit>
#include <cwchar>
#include <functional>

#include "api/json/event_bodies.h"
#include "api/json/product_bodies.h"
#include "api/results.h"
#include "modules/class_ids.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"
#include "tests/support/timing.h"

namespace {

// Reads a body and writes what it has read.
using Echo = std::function<KivBasResult(KivBasStringView, KivBasString&)>;

template <typename... Fields>
Echo EchoOf(auto read, auto write) {
  return [=](KivBasStringView json, KivBasString& out) {
    std::tuple<Fields...> fields;
    KIV_TRY(std::apply([&](auto&... field) { return read(json, field...); }, fields));
    if constexpr (std::is_invocable_v<decltype(write), Fields&..., KivBasVariant&>) {
      KivBasVariant body;
      KIV_TRY(std::apply([&](auto&... field) { return write(field..., body); }, fields));
      return SetupJsonToText(body, out);
    } else {
      return std::apply([&](auto&... field) { return write(field..., out); }, fields);
    }
  };
}

template <typename... Arguments>
std::wstring Built(auto build, const Arguments&... arguments) {
  KivBasVariant body;
  KivBasString json;
  EXPECT_OK(build(arguments..., body));
  EXPECT_OK(SetupJsonToText(body, json));
  return ToStd(json);
}

std::wstring Versioned(const std::wstring& members) { return L"{\"data_version\":1," + members + L"}"; }

const Echo kStep = EchoOf<KivBasResult, bool>(SetupJsonReadStepFinished, SetupJsonBuildStepFinished);
const Echo kExec =
    EchoOf<KivBasResult, KivSetupRestartMode, bool>(SetupJsonReadExecFinished, SetupJsonBuildExecFinished);
const Echo kCleanup = EchoOf<KivBasResult, bool>(SetupJsonReadCleanupResult, SetupJsonBuildCleanupResult);
const Echo kCheck = EchoOf<KivSetupCheckResult>(SetupJsonReadCheckResult, SetupJsonBuildCheckResult);
const Echo kMode = EchoOf<KivSetupMode>(SetupJsonReadSetupMode, SetupJsonWriteSetupMode);
const Echo kPrepare = EchoOf<KivSetupPrepareAnswer>(SetupJsonReadPrepareFinished, SetupJsonBuildPrepareFinished);
const Echo kUpdate =
    EchoOf<KivSetupSelfUpdateResult>(SetupJsonReadSelfUpdateFinished, SetupJsonBuildSelfUpdateFinished);
const Echo kHeaders = EchoOf<KivBasStringPairList>(SetupJsonReadHttpHeaders, SetupJsonBuildHttpHeaders);
const Echo kIds = EchoOf<KivBasStringVector>(SetupJsonReadProductIds, SetupJsonWriteProductIds);
const Echo kComponents = EchoOf<KivBasStringMap<uint32_t>>(SetupJsonReadComponents, SetupJsonWriteComponents);
const Echo kApiInfo = EchoOf<KivSetupApiInfo>(SetupJsonReadApiInfo, SetupJsonWriteApiInfo);

const std::wstring kDescription =
    LR"("address":"a","binary32bit":"b","binary64bit":"c","guid":"9db9968a-7570-4afb-bae6-0092577d8f4a","path":"d")";
const std::wstring kOtherDescription =
    LR"("address":"e","binary32bit":"f","binary64bit":"g","guid":"00000000-0000-0000-0000-000000000001","path":"h")";
const std::wstring kApiInfoText =
    Versioned(L"\"engine_api\":{" + kDescription + L"},\"product_api\":{" + kOtherDescription + L"}");

TEST(Bodies, AreWrittenAsTheyAreRead) {
  const std::pair<Echo, std::wstring> cases[] = {
      {kStep, LR"({"canceled":true,"data_version":1,"result":-536805289})"},
      {kExec, LR"({"canceled":1,"data_version":1,"restart":2,"result":1610742028})"},
      {kCleanup, Versioned(LR"("result":0,"uninstall_need":1)")},
      {kCheck, Versioned(LR"("result":4)")},
      {kMode, Versioned(LR"("setup_mode":4)")},
      {kPrepare,
       LR"({"action":5,"api_dll_dir":"a","data_version":1,"init_result":3,"result":-536741621,)"
       LR"("setup_exe_params":"\"b\"","setup_exe_path":"C:\\c"})"},
      {kUpdate,
       LR"({"api_dll_dir":"a","canceled":false,"continue_state":3,"data_version":1,"result":0,)"
       LR"("setup_exe_params":"b","setup_exe_path":"c"})"},
      {kHeaders, Versioned(LR"("http_headers":[{"data":"1","fieldName":"b"},{"data":"2","fieldName":"B"}])")},
      {kIds, Versioned(LR"("products":[{"id":"z"},{"id":"a"}])")},
      {kComponents, LR"({"components":[{"name":"core","version":4294967295}],"data_version":1})"},
      {kApiInfo, kApiInfoText},
      {EchoOf<KivBasString, KivBasString>(SetupJsonReadUiFilesDirs, SetupJsonWriteUiFilesDirs),
       LR"({"chromium_dll_dir":"a","data_version":1,"ui_dll_dir":"b"})"},
      {EchoOf<KivBasString>(SetupJsonReadInstallBaseDir, SetupJsonWriteInstallBaseDir),
       Versioned(L"\"install_base_dir\":\"\x17Elu\"")},
      {EchoOf<KivBasString>(SetupJsonReadCommandLine, SetupJsonWriteCommandLine),
       LR"({"command_line":"/a","data_version":1})"},
      {EchoOf<KivBasString>(SetupJsonReadBase64Data, SetupJsonBuildBase64Data),
       LR"({"base64data":"YQ==","data_version":1})"},
      {EchoOf<KivBasString, KivBasStringMap<uint32_t>>(SetupJsonReadSetupFilesPath, SetupJsonBuildSetupFilesPath),
       LR"({"components":[{"name":"core","version":2}],"data_version":1,"setup_files_path":"a"})"},
      {EchoOf<KivBasStringVector>(SetupJsonReadProducts, SetupJsonBuildProducts),
       Versioned(LR"("products":["z","a"])")},
      {EchoOf<KivBasStringPairList>(SetupJsonReadProperties, SetupJsonBuildProperties),
       Versioned(LR"("properties":[{"property":"a","value":"b"}])")},
      {EchoOf<bool, bool, KivBasString>(SetupJsonReadProductInfo, SetupJsonWriteProductInfo),
       Versioned(LR"("installed":false,"standalone":true,"version":"1.2")")},
      {EchoOf<KivBasResult, bool>(SetupJsonReadPackageResult, SetupJsonWritePackageResult),
       LR"({"canceled":false,"data_version":1,"result":-1})"},
  };
  for (const auto& [echo, json] : cases) {
    KivBasString written;
    EXPECT_OK(echo(json, written)) << json;
    EXPECT_EQ(ToStd(written), json);
  }
}

TEST(Bodies, PutEachValueUnderItsOwnName) {
  KivBasStringMap<bool> installed;
  KivBasStringVector names;
  KivBasStringPairList headers;
  ASSERT_OK(installed.Insert(L"b", true));
  ASSERT_OK(installed.Insert(L"a", false));
  ASSERT_OK(names.PushBack(L"a"));
  ASSERT_OK(KivBasAppendPair(headers, L"name", L"text"));
  EXPECT_EQ(Built(SetupJsonBuildProductsInfo, installed),
            Versioned(LR"("products":[{"id":"a","installed":false},{"id":"b","installed":true}])"));
  EXPECT_EQ(Built(SetupJsonBuildProductNames, names), LR"({"products":[{"id":"a"}]})");
  EXPECT_EQ(Built(SetupJsonBuildHttpHeaders, headers),
            Versioned(LR"("http_headers":[{"data":"text","fieldName":"name"}])"));
  EXPECT_EQ(Built(SetupJsonBuildResult, KIV_E_SETUP_PATH_INVALID), Versioned(LR"("result":-536741628)"));
  EXPECT_EQ(Built(SetupJsonBuildBeta, true), LR"({"beta":true,"data_version":1})");
  EXPECT_EQ(Built(SetupJsonBuildComputerName, L"pc"), LR"({"computer_name":"pc","data_version":1})");
  EXPECT_EQ(Built(SetupJsonBuildLegalDocDir, L"a"), Versioned(LR"("legal_doc_dir":"a")"));
  EXPECT_EQ(Built(SetupJsonBuildUiFilesDirs, L"ui", L"web"),
            LR"({"chromium_dll_dir":"web","data_version":1,"ui_dll_dir":"ui"})");

  KivBasString json;
  ASSERT_OK(SetupJsonWriteProgress(1, 4'000'000'000, -1, 7, json));
  EXPECT_EQ(json, LR"({"context":7,"current_bytes":1,"data_version":1,"progress":-1,"total_bytes":4000000000})");
  uint32_t current = 0, total = 0;
  int8_t progress = 0;
  ASSERT_OK(SetupJsonReadProgress(json, current, total, progress));
  EXPECT_EQ(std::tuple(current, total, progress), std::tuple(1u, 4'000'000'000u, -1));

  KivSetupApiInfo info;
  ASSERT_OK(SetupJsonReadApiInfo(kApiInfoText, info));
  EXPECT_EQ(info.product_api.address, L"e");
  EXPECT_EQ(info.engine_api.binary32bit, L"b");
  EXPECT_TRUE(std::bit_cast<GUID>(info.engine_api.guid) == kProductClassId);
}

TEST(Bodies, RefuseWhatIsMissingMistypedOrOutOfRange) {
  const auto prepare = [](const std::wstring& numbers) {
    return Versioned(numbers + LR"(,"result":0,"api_dll_dir":"","setup_exe_path":"","setup_exe_params":"")");
  };
  const std::tuple<Echo, std::wstring, KivBasResult> cases[] = {
      {kMode, L"[]", BAS_E_INVALID_DATA},
      {kMode, LR"({"setup_mode":1})", BAS_E_INVALID_DATA},
      {kMode, LR"({"data_version":"1","setup_mode":1})", BAS_E_INVALID_DATA},
      {kMode, LR"({"data_version":1.5,"setup_mode":1})", BAS_E_INVALIDARG},
      {kMode, LR"({"data_version":7,"setup_mode":1,"other":null})", BAS_OK},
      {kMode, Versioned(LR"("setup_mode":5)"), BAS_E_INVALID_DATA},
      {kMode, Versioned(LR"("setup_mode":-1)"), BAS_E_INVALIDARG},
      {kStep, Versioned(LR"("result":0,"canceled":1)"), BAS_E_INVALID_DATA},
      // A failure code without its sign, or with an exponent, must not pass for a success.
      {kStep, Versioned(LR"("result":3758161952,"canceled":false)"), BAS_E_INVALIDARG},
      {kStep, Versioned(LR"("result":-0.5e9,"canceled":false)"), BAS_E_INVALIDARG},
      {kExec, Versioned(LR"("result":0,"restart":0,"canceled":true)"), BAS_E_INVALID_DATA},
      {kExec, Versioned(LR"("result":0,"restart":0,"canceled":2)"), BAS_E_INVALID_DATA},
      {kExec, Versioned(LR"("result":0,"restart":3,"canceled":0)"), BAS_E_INVALID_DATA},
      {kCleanup, Versioned(LR"("result":0,"uninstall_need":-1)"), BAS_E_INVALID_DATA},
      {kCheck, Versioned(LR"("result":4.9)"), BAS_OK},
      {kCheck, Versioned(LR"("result":-1)"), BAS_E_INVALID_DATA},
      {kCheck, Versioned(LR"("result":4294967296)"), BAS_E_INVALID_DATA},
      {kPrepare, prepare(LR"("action":0,"init_result":0)"), BAS_E_INVALID_DATA},
      {kPrepare, prepare(LR"("action":6,"init_result":0)"), BAS_E_INVALID_DATA},
      {kPrepare, prepare(LR"("action":3,"init_result":5)"), BAS_E_INVALID_DATA},
      {kUpdate, prepare(LR"("canceled":false,"continue_state":4)"), BAS_E_INVALID_DATA},
      {kIds, Versioned(LR"("products":["a"])"), BAS_E_INVALID_DATA},
      {kIds, Versioned(LR"("products":{})"), BAS_E_INVALID_DATA},
      {kApiInfo, Versioned(L"\"product_api\":{" + kDescription + L",\"engine_api\":{" + kDescription + L"}}"),
       BAS_E_INVALID_DATA},
  };
  for (const auto& [echo, json, expected] : cases) {
    KivBasString written;
    EXPECT_EQ(echo(json, written), expected) << json;
  }
}

TEST(Bodies, TruncateFractionsAndNeverWrapATimeout) {
  for (const auto& [text, expected] :
       {std::pair(L"30.9", 30), {L"-2.9", -2}, {L"1e2", 100}, {L"4294967296", INT32_MAX}}) {
    bool close_apps = false;
    int32_t timeout = 0;
    EXPECT_OK(SetupJsonReadRestartParams(Versioned(std::wstring(L"\"closeapps\":true,\"timeout\":") + text), close_apps,
                                         timeout));
    EXPECT_EQ(std::pair(close_apps, timeout), std::pair(true, expected));
  }
}

TEST(Bodies, TreatRepeatedAndBadElementsEachInTheirOwnWay) {
  KivBasString written;
  ASSERT_OK(kComponents(Versioned(LR"("components":[{"name":"a","version":1},{"name":"a","version":2.7}])"), written));
  EXPECT_EQ(written, LR"({"components":[{"name":"a","version":2}],"data_version":1})");

  KivBasStringVector names;
  EXPECT_EQ(SetupJsonReadProducts(Versioned(LR"("products":["a",1,"b"])"), names), BAS_E_INVALID_DATA);
  EXPECT_EQ(names.Size(), 1u);

  KivBasStringPairList headers;
  KivBasVariant body;
  ASSERT_OK(KivBasAppendPair(headers, L"User-Agent", L"ours"));
  EXPECT_EQ(SetupJsonReadHttpHeaders(Versioned(LR"("http_headers":[{"fieldName":"User-Agent","data":""}])"), headers),
            BAS_E_INVALID_DATA);
  EXPECT_EQ(SetupJsonBuildHttpHeaders(headers, body), BAS_E_INVALID_DATA);
}

// A product keeps the headers of its last reply, as many as a reply may hold, and each name was compared with every
// other as they were stored and again as they were read back.
TEST(Bodies, ManyHeadersAreStoredAndReadInTimeInProportionToTheirNumber) {
  const auto echoing = [](size_t count) {
    std::wstring json = L"[";
    for (size_t index = 0; index < count; ++index) {
      wchar_t header[64];
      swprintf(header, std::size(header), LR"({"fieldName":"%zx","data":""},)", index);
      json += header;
    }
    json.back() = L']';
    return [json = Versioned(L"\"http_headers\":" + json)] {
      KivBasString written;
      EXPECT_OK(kHeaders(json, written));
    };
  };
  EXPECT_LT(TimeGrowth(echoing(7'500), echoing(7'500 * kGrowthSizeRatio)), kLinearGrowthBound);
}

TEST(Bodies, StayUntouchedWhenMemoryRunsOut) {
  KivBasStringPairList properties;
  ASSERT_OK(KivBasAppendPair(properties, L"a", L"b"));
  KivBasVariant body;
  body.SetBool(true);
  FailEachAllocation([&] { return SetupJsonBuildProperties(properties, body); }, [&] { EXPECT_TRUE(body.IsTrue()); });
}

}  // namespace
