#include "engine/products/request_headers.h"

#include "base/native/windows.h"
#include "services/system_info_service.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"

namespace {

class RequestHeaders : public testing::Test {
 protected:
  std::wstring Headers(KivSetupRequestKind kind) {
    KivBasSystemInfoService system(os);
    KivBasStringPairList headers;
    EXPECT_OK(SetupAppendRequestHeaders(kind, facts, system, headers));
    std::wstring text;
    for (const auto& [name, value] : headers) text += ToStd(name) + L": " + ToStd(value) + L"\n";
    return text;
  }

  // The last tick of 1 January 1970.
  static constexpr uint64_t kBeforeMidnight = 116'444'736'000'000'000 + 864'000'000'000 - 1;

  KivSetupRequestFacts facts{{12, 3, 4567}, 1031, L"shop", kBeforeMidnight};
  KivBasOsInfo os{.platform = KivBasPlatform::kWindowsNt,
                  .major = 6,
                  .minor = 1,
                  .native_architecture = KivBasArchitecture::kX64,
                  .suite_mask = VER_SUITE_PERSONAL,
                  .product_type = KivBasProductType::kWorkstation};
};

TEST_F(RequestHeaders, ADownloadDescribesTheMachine) {
  EXPECT_EQ(Headers(KivSetupRequestKind::kDownload),
            L"User-Agent: KIVSETUP-WV7HXX64 12304567 OSLOC=1031 PKG=shop PKP=default\n"
            L"Pragma: no-cache\nCache-Control: no-cache\nx-kiv-date: 19700101\n");
}

TEST_F(RequestHeaders, AProductGetsTheVersionAloneInItsEightDigits) {
  facts.version.major = 120;
  facts.version.minor = 12;
  EXPECT_EQ(Headers(KivSetupRequestKind::kProduct), L"User-Agent: PROD=setup VER=99904567 \n");
}

// Nor can it cost the request its user agent, which would refuse a character that the ANSI code page lacks.
TEST_F(RequestHeaders, ThePackageParameterCannotAddAHeader) {
  for (const wchar_t* parameter : {L"x\r\nHost: elsewhere", L"x\u2028y", L"\u65E5\u672C"}) {
    facts.package_parameter = parameter;
    EXPECT_NE(Headers(KivSetupRequestKind::kDownload).find(L" PKG=default PKP=default\nPragma"), std::wstring::npos);
  }
  facts.package_parameter = L"caf\u00E9";
  EXPECT_NE(Headers(KivSetupRequestKind::kDownload).find(L" PKG=caf\u00E9 PKP=default\nPragma"), std::wstring::npos);
}

}  // namespace
