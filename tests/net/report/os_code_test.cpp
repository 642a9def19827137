#include "net/report/os_code.h"

#include <gtest/gtest.h>

#include "services/system_info_service.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"

namespace {

struct Machine {
  uint32_t major;
  uint32_t minor;
  KivBasProductType type;
  uint32_t suites;
  uint32_t service_pack;
  const wchar_t* domain;  // Null when it cannot be read.
  KivBasArchitecture architecture;
  const wchar_t* code;
};

struct PretendedSystem : KivBasSystemInfoService {
  PretendedSystem(const KivBasOsInfo& os, const wchar_t* name) : KivBasSystemInfoService(os), domain(name) {}
  KivBasResult GetDnsDomain(KivBasStringBuffer out) override { return domain ? out.Assign(domain) : BAS_E_FAIL; }
  const wchar_t* domain;
};

struct PretendedCode : KivSetupOsVersionCode {
  explicit PretendedCode(const Machine& machine)
      : os{.platform = KivBasPlatform::kWindowsNt,
           .major = machine.major,
           .minor = machine.minor,
           .native_architecture = machine.architecture,
           .suite_mask = machine.suites,
           .product_type = machine.type,
           .service_pack_major = machine.service_pack},
        domain(machine.domain) {}
  KivBasResult CreateSystemInfoService(KivBasRefPtr<KivBasSystemInfoService>& service) override {
    return service.Create<PretendedSystem>(os, domain);
  }
  KivBasOsInfo os;
  const wchar_t* domain;
};

TEST(OsCode, NamesVersionEditionServicePackDomainAndArchitecture) {
  using enum KivBasArchitecture;
  constexpr auto kClient = KivBasProductType::kWorkstation;
  constexpr auto kServer = KivBasProductType::kServer;
  for (const Machine& machine : std::initializer_list<Machine>{
           {6, 1, kClient, 0, 1, L"", kX64, L"WV7X01XX64"},
           {5, 1, kClient, 0, 3, L"corp", kX86, L"WXPP03DX86"},
           {5, 2, kClient, 0x200, 0, nullptr, kX64, L"WXPH00XX64"},
           {6, 1, kServer, 0x82, 1, L"corp", kIa64, L"2K8E01DITA"},
           {6, 3, kServer, 0x80, 0, L"", kX64, L"S12D00XX64"},
           {10, 0, kClient, 0, 0, L"", kUnknown, L"XXXX00XUNK"},
       }) {
    KivBasString code;
    EXPECT_OK(PretendedCode(machine).GetOsCode(code));
    EXPECT_EQ(code, machine.code);
  }
}

}  // namespace
