// What the worker does with an engine that answers its question for a product's module wrongly.

#include "worker/service/engine_link.h"

#include <string>
#include <tuple>

#include "tests/support/printers.h"
#include "tests/support/results.h"
#include "tests/support/trace_recorder.h"

namespace {

// Hands the resolver that the link sets to the test, which asks it as the router would.
class ResolverCatcher final : public KivFmwMessageRouter {
 public:
  KivBasResult SetEndpointResolver(KivFmwEndpointResolver* resolver, KivFmwToken&) override {
    caught = resolver;
    return BAS_OK;
  }

  KivFmwEndpointResolver* caught = nullptr;
};

class ScriptedEngine final : public KivFmwMessageChannel {
 public:
  explicit ScriptedEngine(KivFmwMessageRouter* router) : KivFmwMessageChannel(KivBasShare(router)) {}

  KivBasResult SendRequest(KivBasStringView, uint32_t, KivBasByteView, uint32_t& reply_code, KivBasStream& reply,
                           uint32_t) override {
    reply_code = code;
    return reply.Write(body.data(), body.size());
  }

  uint32_t code = KivSetupProductApiQuery::kCode;
  std::string body;
};

TEST(EngineLink, TakesOnlyTheReplyOfItsOwnCode) {
  // A status of 0 is what the router gives when nobody serves the request.
  const std::tuple<uint32_t, std::string, KivBasResult> cases[] = {
      {KivSetupProductApiQuery::kCode, {"\0\0\0", 3}, BAS_E_END_OF_DATA},
      {0, {}, BAS_E_INVALID_DATA},
      {kWorkerReplyCode, {}, BAS_E_INVALID_DATA},
      {404, std::string(64, '\0'), BAS_E_INVALID_DATA},
  };
  for (const auto& [code, body, expected] : cases) {
    ResolverCatcher router;
    ScriptedEngine engine(&router);
    engine.code = code;
    engine.body = body;
    TraceRecorder traces;
    KivSetupEngineLink link(traces.logger());
    ASSERT_OK(link.Initialize(&router, &engine));
    ASSERT_NE(router.caught, nullptr);

    EXPECT_EQ(router.caught->ResolveEndpoint(L"product"), expected) << code;
    // Only the status tells an answer of the wrong kind from one that is cut short, so it must reach the log.
    const bool foreign = code != KivSetupProductApiQuery::kCode;
    EXPECT_EQ(traces.Has(KivLogLevel::kError, TraceRecorder::Dword(code)), foreign) << code;
  }
}

}  // namespace
