#include "base/native/os_info.h"

#include <string>

#include "base/native/nt_api.h"
#include "base/native/os_product_name.h"
#include "tests/support/results.h"

namespace {

using enum KivBasArchitecture;
constexpr auto kClient = KivBasProductType::kWorkstation;
constexpr auto kServer = KivBasProductType::kServer;

TEST(OsProductName, NamesEachVersionAndEdition) {
  const struct {
    KivBasOsNameFacts facts;
    std::wstring after_family;
  } cases[] = {
      {{5, 0, 2195, kClient, kX86, 0}, L" 2000 Professional, 5.0.2195  Build 2195"},
      {{5, 0, 1, kServer, kX86, 0x82}, L" 2000 Datacenter Server, 5.0.1  Build 1"},
      {{5, 1, 1, kClient, kX86, 0x200}, L" XP Home Edition, 5.1.1  Build 1"},
      {{5, 2, 1, kClient, kX64, 0}, L" XP Professional x64 Edition, 5.2.1  Build 1"},
      {{5, 2, 1, kServer, kX64, 0x2}, L" Server 2003 Enterprise x64 Edition, 5.2.1  Build 1"},
      {{5, 2, 1, kServer, kIa64, 0}, L" Server 2003, 5.2.1  Build 1"},
      {{5, 2, 1, kServer, kX86, 0x2000}, L" Storage Server 2003 Standard Edition, 5.2.1  Build 1"},
      {{5, 2, 1, kServer, kX86, 0x2400}, L" Server 2003 Web Edition, 5.2.1  Build 1"},
      {{6, 0, 1, kClient, kX86, 0, L"", 26}, L" Vista Home Premium Edition (32-bit), 6.0.1  Build 1"},
      {{6, 0, 1, kServer, kIa64, 0, L"", 99}, L" Server 2008 (64-bit Itanium), 6.0.1  Build 1"},
      {{6, 0, 1, kClient, kX86, 0}, L", 6.0.1  Build 1"},
      {{6, 1, 7601, kClient, kX64, 0, L"Service Pack 1"}, L" 7 (64-bit), 6.1.7601 Service Pack 1 Build 7601"},
      {{6, 3, 1, kServer, kX64, 0}, L" Server 2012 R2 (64-bit), 6.3.1  Build 1"},
      {{6, 4, 1, kClient, kX64, 0}, L", 6.4.1  Build 1"},
      {{10, 0, 19045, kClient, kX64, 0}, L", 10.0.19045  Build 19045"},
  };
  for (const auto& [facts, after_family] : cases) {
    KivBasString name;
    EXPECT_OK(KivBasFormatOsProductName(facts, name));
    EXPECT_EQ(name.CStr(), L"Microsoft(R) Windows(R)" + after_family);
  }
}

TEST(OsInfo, TellsTheVersionsApart) {
  const struct {
    uint32_t major, minor;
    KivBasProductType type;
    KivBasArchitecture architecture;
    bool xp, server_2003, vista_or_later;
  } cases[] = {
      {5, 0, kServer, kX86, false, false, false}, {5, 1, kClient, kX86, true, false, false},
      {5, 2, kClient, kX64, true, false, false},  {5, 2, kServer, kX64, false, true, false},
      {6, 2, kServer, kX64, false, false, true},  {10, 0, kClient, kX86, false, false, true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(&row - cases);
    KivBasOsInfo os{
        .major = row.major, .minor = row.minor, .native_architecture = row.architecture, .product_type = row.type};
    EXPECT_FALSE(KivBasIsWindowsXP(os) || KivBasIsWindowsServer2003(os) || KivBasIsWindowsVistaOrLater(os));
    os.platform = KivBasPlatform::kWindowsNt;
    EXPECT_EQ(KivBasIsWindowsXP(os), row.xp);
    EXPECT_EQ(KivBasIsWindowsServer2003(os), row.server_2003);
    EXPECT_EQ(KivBasIsWindowsVistaOrLater(os), row.vista_or_later);
  }
}

TEST(OsInfo, StoresTheFactsOfThisSystem) {
  ASSERT_OK(BasLoadNtApi());
  ASSERT_OK(BasLoadOsInfo());
  OSVERSIONINFOEXW version{.dwOSVersionInfoSize = sizeof version};
  ASSERT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version)));

  const KivBasOsInfo& os = BasOsInfo();
  EXPECT_TRUE(os.stored && os.IsVersion(version.dwMajorVersion, version.dwMinorVersion));
  EXPECT_EQ(os.build, version.dwBuildNumber);
  EXPECT_EQ(static_cast<BYTE>(os.product_type), version.wProductType);
  EXPECT_EQ(os.service_pack_major, version.wServicePackMajor);
  EXPECT_EQ(os.native_architecture, kX64);
  EXPECT_EQ(os.process_architecture, kX86);
  EXPECT_TRUE(std::wstring(os.product_name).ends_with(L" Build " + std::to_wstring(os.build)));

  KivBasSetOsProductName(std::wstring(300, L'x').c_str());
  EXPECT_EQ(os.product_name, std::wstring(255, L'x'));
  KivBasSetOsProductName(nullptr);
  EXPECT_STREQ(os.product_name, L"");
}

}  // namespace
