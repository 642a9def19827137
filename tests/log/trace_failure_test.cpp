#include "log/trace_failure.h"

#include "tests/support/trace_recorder.h"

namespace {

using Messages = std::vector<std::wstring>;

[[gnu::noinline]] KivBasResult Refuse() { return BAS_E_ACCESS_DENIED; }

// clang-format off
[[gnu::noinline]] KivBasResult Open() { KIV_TRY(Refuse()); return BAS_OK; }
constexpr uint32_t kOpenLine = __LINE__ - 1;
// clang-format on

[[gnu::noinline]] KivBasResult Install() {
  KIV_TRY(Open());
  return BAS_OK;
}

[[gnu::noinline]] KivBasResult InstallTraced(KivNamedLogger logger) {
  KIV_TRY_TRACED(logger, Refuse(), L"traced");
  return BAS_OK;
}

std::wstring Began(uint32_t line) {
  return L"'BEGAN:" + std::wstring(KIV_SOURCE_ID) + L":" + std::to_wstring(line) + L"'";
}

}  // namespace

TEST(TracedFailure, AnErrorLineNamesWhereTheFailureBeganOnce) {
  TraceRecorder recorder;
  const std::wstring code = L"'" + TraceRecorder::Code(BAS_E_ACCESS_DENIED) + L"'";
  KIV_TRACE_WARN(recorder.logger(), Install());
  KIV_TRACE_ERROR(recorder.logger(), Install(), L"install");
  KIV_TRACE_ERROR(recorder.logger(), BAS_E_ACCESS_DENIED);
  EXPECT_EQ(recorder.At(KivLogLevel::kWarn), Messages{code});
  EXPECT_EQ(recorder.At(KivLogLevel::kError), (Messages{code + L", 'STR:install', " + Began(kOpenLine), code}));
}

TEST(TracedFailure, ATraceWhereTheFailureBeganNamesNoOtherPlace) {
  TraceRecorder recorder;
  EXPECT_EQ(InstallTraced(recorder.logger()), BAS_E_ACCESS_DENIED);
  EXPECT_EQ(recorder.At(KivLogLevel::kError),
            Messages{L"'" + TraceRecorder::Code(BAS_E_ACCESS_DENIED) + L"', 'STR:traced'"});
}
