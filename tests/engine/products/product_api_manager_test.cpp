#include "engine/products/product_api_manager.h"

#include "api/events_hub.h"
#include "api/names.h"
#include "api/results.h"
#include "api/worker/requests.h"
#include "base/streams/memory_stream.h"
#include "engine/products/product_api_record.h"
#include "engine/products/product_queries.h"
#include "ipc/results.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"
#include "tests/support/timing.h"
#include "tests/support/trace_recorder.h"

namespace {

// Writes what is done to it into a journal. Its module's name decides how it fails.
class Product final : public KivFmwProductApi {
 public:
  Product(KivBasStringView module_name, std::wstring& journal) : name_(ToStd(module_name)), journal_(journal) {}

  KivBasResult Initialize(KivSetupChannelFactory&) override { return Note(L"Initialize", L"kivdeadsetupx"); }
  KivBasResult Finish() override { return Note(L"Finish", L"kivbusysetupx"); }
  KivBasResult GetInfo(KivBasStringView, KivBasStringBuffer) override { return Note(L"GetInfo"); }
  KivBasResult RunCommand(KivBasStringView, KivBasStringView) override { return Note(L"RunCommand"); }
  KivBasResult SetParam(KivBasStringView, KivBasStringView) override { return Note(L"SetParam"); }
  KivBasResult QueryInfo(KivBasStringView name, KivBasStringBuffer json) override {
    if (name != L"api_info") return Note(L"QueryInfo");
    if (name_ == L"kivmutesetupx") return json.Assign(L"{}");
    KivSetupApiInfo info;
    KIV_TRY(info.product_api.address.Assign(name_));
    KIV_TRY(info.engine_api.binary32bit.Assign(name_ + L".dll"));
    return SetupJsonWriteApiInfo(info, json);
  }

 private:
  KivBasResult Note(const wchar_t* operation, const wchar_t* failing = L"") {
    journal_ += name_ + L"." + operation + L" ";
    return name_ == failing ? BAS_E_ACCESS_DENIED : BAS_OK;
  }

  const std::wstring name_;
  std::wstring& journal_;
};

class ProductApiManager : public testing::Test {
 protected:
  struct Manager final : KivFmwProductApiManager {
    explicit Manager(std::wstring& products_journal, KivSetupApiEvents* hub = nullptr,
                     KivNamedLogger logger = KivNamedLogger(L"FMW.PRODAPIMGR"))
        : KivFmwProductApiManager(hub, logger), journal(products_journal) {}
    KivBasResult CreateProductObject(KivBasStringView name, KivBasStringView, KivFmwProductApiRecord& record) override {
      return record.object.Create<Product>(name, journal);
    }
    std::wstring& journal;
  };

  void Load(std::initializer_list<const wchar_t*> products) {
    ASSERT_OK(manager.Initialize(nullptr));
    for (const wchar_t* product : products) ASSERT_OK(manager.LoadProductApi(product, L"C:\\"));
    journal.clear();
  }

  size_t Count() {
    KivBasStringVector names;
    EXPECT_OK(manager.GetProductNames(names));
    return names.Size();
  }

  std::wstring journal;
  Manager manager{journal};
};

TEST_F(ProductApiManager, EachCallReachesItsOwnOperationOfItsOwnProduct) {
  Load({L"a", L"b"});
  KivBasString json;
  EXPECT_OK(manager.GetProductInfo(L"mode", L"a", json));
  EXPECT_OK(manager.QueryProductInfo(L"product_info", L"b", json));
  EXPECT_OK(manager.RunProductCommand(L"execute", {}, L"b"));
  EXPECT_OK(manager.SetProductParam(L"product_cleanup", {}, L"a"));
  EXPECT_EQ(manager.RunProductCommand(L"execute", {}, L"A"), KIV_E_SETUP_PRODUCT_NOT_LOADED);
  EXPECT_EQ(journal, L"kivasetupx.GetInfo kivbsetupx.QueryInfo kivbsetupx.RunCommand kivasetupx.SetParam ");

  KivSetupApiDescription api;
  EXPECT_EQ(manager.FindEngineApi(L"KIVBSETUPX", api), FMW_E_NO_ENDPOINT);
  EXPECT_OK(manager.FindEngineApi(L"kivbsetupx", api));
  EXPECT_EQ(ToStd(api.binary32bit), L"kivbsetupx.dll");
}

TEST_F(ProductApiManager, ARefusedModuleIsFinishedIfItWasInitialised) {
  EXPECT_EQ(manager.LoadProductApi(L"a", {}), BAS_E_NOT_INITIALIZED);
  Load({L"a"});
  EXPECT_EQ(manager.LoadProductApi(L"a", {}), FMW_E_ALREADY_REGISTERED);
  EXPECT_EQ(manager.LoadProductApi(L"\\..\\x", {}), BAS_E_INVALID_DATA);
  EXPECT_EQ(manager.LoadProductApi(L"dead", {}), BAS_E_ACCESS_DENIED);
  EXPECT_EQ(manager.LoadProductApi(L"mute", {}), BAS_E_INVALID_DATA);
  EXPECT_EQ(journal, L"kivdeadsetupx.Initialize kivmutesetupx.Initialize kivmutesetupx.Finish ");
  EXPECT_EQ(Count(), 1u);
}

TEST_F(ProductApiManager, AModuleThatCannotFinishDoesNotKeepTheOthersFromIt) {
  Load({L"a", L"b", L"busy", L"c"});
  EXPECT_OK(manager.UnloadProductApi(L"a"));
  EXPECT_EQ(manager.UnloadProductApi(L"a"), BAS_E_NOT_FOUND);
  EXPECT_EQ(manager.UnloadProductApi(L"busy"), BAS_E_ACCESS_DENIED);
  KivSetupApiDescription api;
  EXPECT_EQ(manager.FindEngineApi(L"kivasetupx", api), FMW_E_NO_ENDPOINT);
  EXPECT_OK(manager.FindEngineApi(L"kivbusysetupx", api));
  EXPECT_EQ(manager.UnloadAll(), BAS_E_ACCESS_DENIED);
  EXPECT_EQ(manager.FindEngineApi(L"kivbsetupx", api), FMW_E_NO_ENDPOINT);
  EXPECT_EQ(journal,
            L"kivasetupx.Finish kivbusysetupx.Finish kivbsetupx.Finish kivbusysetupx.Finish kivcsetupx.Finish ");
  EXPECT_EQ(Count(), 0u);
}

TEST_F(ProductApiManager, TellsTheWorkerWhereAProductsEngineSideLies) {
  Load({L"a", L"b"});
  KivSetupProductApiQuery query;
  ASSERT_OK(query.path.Assign(L"C:\\asked"));
  query.guid.bytes[0] = 1;
  KivBasMemoryStream payload;
  const auto ask = [&](uint32_t code, KivBasStringView address, KivBasStream& reply) {
    payload.Reset();
    EXPECT_OK(query.address.Assign(address));
    EXPECT_OK(KivSetupWritePayload(query, payload));
    uint32_t reply_code = 7;
    const KivBasResult result = SetupAnswerProductApiQuery(manager, code, payload.Bytes(), reply_code, reply);
    EXPECT_EQ(reply_code, Succeeded(result) ? code : 7u);
    return result;
  };

  KivBasMemoryStream reply;
  ASSERT_OK(ask(KivSetupProductApiQuery::kCode, L"kivbsetupx", reply));
  KivSetupProductApiQuery answer;
  ASSERT_OK(KivSetupReadPayload(reply.Bytes(), answer));
  EXPECT_EQ(ToStd(answer.address), L"kivbsetupx");
  EXPECT_EQ(ToStd(answer.binary32bit), L"kivbsetupx.dll");
  EXPECT_EQ(ToStd(answer.path), L"");
  EXPECT_TRUE(answer.guid == KivBasGuid{});

  KivBasMemoryStream untouched;
  EXPECT_EQ(ask(KivSetupProductApiQuery::kCode, L"kivcsetupx", untouched), FMW_E_NO_ENDPOINT);
  EXPECT_EQ(ask(KivSetupProductApiQuery::kCode + 1, L"kivbsetupx", untouched), BAS_E_INVALID_DATA);
  uint32_t reply_code = 7;
  EXPECT_TRUE(Failed(SetupAnswerProductApiQuery(manager, KivSetupProductApiQuery::kCode,
                                                payload.Bytes().Left(payload.Size() - 1), reply_code, untouched)));
  EXPECT_EQ(untouched.Size(), 0u);
  // The answer comes from what each module said when it was loaded.
  EXPECT_EQ(journal, L"");
}

TEST_F(ProductApiManager, AnAnswerUnderTheNameOfNoLoadedProductIsLoggedOnceForEachName) {
  KivBasRefPtr<KivSetupApiEvents> hub;
  ASSERT_OK(hub.Create());
  TraceRecorder traces;
  {
    Manager listening(journal, hub.Get(), traces.logger());
    ASSERT_OK(listening.Initialize(nullptr));
    ASSERT_OK(listening.LoadProductApi(L"clk", L"C:\\"));
    for (const wchar_t* source : {L"clock", L"clk", L"clock", L"", L"alarm"}) {
      EXPECT_OK(hub->Broadcast(source, kEventExecProdFinished, L"{}"));
      EXPECT_OK(hub->Broadcast(source, kEventProductCleanupFinished, L"{}"));
    }
    // Products raise other events of their own, and the engine raises download progress under names that need not
    // be loaded yet.
    EXPECT_OK(hub->Broadcast(L"diary", kEventDownloadProgress, L"{}"));
    EXPECT_OK(listening.UnloadProductApi(L"clk"));
    EXPECT_OK(hub->Broadcast(L"clk", kEventExecProdFinished, L"{}"));
  }
  const std::vector<std::wstring> errors = traces.At(KivLogLevel::kError);
  ASSERT_EQ(errors.size(), 3u);
  for (const auto& [error, source] : std::vector<std::pair<std::wstring, std::wstring>>{
           {errors[0], L"clock"}, {errors[1], L"alarm"}, {errors[2], L"clk"}}) {
    EXPECT_NE(error.find(L"STR:" + source), std::wstring::npos) << error;
    EXPECT_NE(error.find(TraceRecorder::Code(KIV_E_SETUP_PRODUCT_NOT_LOADED)), std::wstring::npos) << error;
  }
  // The manager has stopped listening.
  EXPECT_OK(hub->Broadcast(L"gone", kEventExecProdFinished, L"{}"));
  EXPECT_EQ(traces.At(KivLogLevel::kError).size(), 3u);
}

// Each product's module asks once where its engine side lies. A question that went through all the products would cost
// their square.
TEST(ProductApiManagerOfMany, FindsEachEngineSideInTimeThatGrowsWithTheirNumber) {
  struct Products final : ProductApiManager {
    explicit Products(size_t count) {
      EXPECT_OK(manager.Initialize(nullptr));
      for (size_t index = 0; index < count; ++index) {
        const std::wstring product = L"p" + std::to_wstring(index);
        EXPECT_OK(manager.LoadProductApi(product, L"C:\\"));
        addresses.push_back(L"kiv" + product + L"setupx");
      }
    }
    void TestBody() override {}
    void operator()() {
      KivSetupApiDescription api;
      for (const std::wstring& address : addresses) EXPECT_OK(manager.FindEngineApi(address, api));
    }
    std::vector<std::wstring> addresses;
  };
  for (const double growth : GrowthInSteps(256, [](size_t count) { return Products(count); }))
    EXPECT_LT(growth, kLinearGrowthBound);
}

}  // namespace
