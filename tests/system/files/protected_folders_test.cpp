#include "system/files/protected_folders.h"

#include "system/files/nt_path.h"
#include "tests/support/results.h"

namespace {

TEST(ProtectedRoot, FindsKivBelowTheCommonDataInEveryFormOfAPath) {
  constexpr KivBasStringView kData = L"\\??\\C:\\ProgramData";
  for (const KivBasStringView path : {L"C:\\ProgramData\\Kiv", L"c:\\programdata\\KIV\\Setup\\package_bck.cfg",
                                      L"C:/ProgramData/Kiv/log/setup1", L"C:\\ProgramData\\x\\..\\Kiv\\.\\Setup",
                                      L"\\\\?\\C:\\ProgramData\\Kiv\\Setup", L"\\??\\C:\\ProgramData\\Kiv\\"}) {
    KivBasUnicodeString nt_path;
    ASSERT_OK(BasDosPathToNtPath(path, nt_path));
    EXPECT_EQ(KivBasProtectedRootLength(nt_path.View(), kData), kData.Length() + 4) << nt_path.View().Data();
    EXPECT_EQ(KivBasProtectedRootLength(nt_path.View(), L"\\??\\C:\\ProgramData\\"), kData.Length() + 4);
  }
  for (const KivBasStringView path :
       {L"\\??\\C:\\ProgramData", L"\\??\\C:\\ProgramData\\Kivx\\Setup", L"\\??\\C:\\ProgramData\\Ki",
        L"\\??\\D:\\ProgramData\\Kiv", L"\\??\\C:\\ProgramData2\\Kiv", L"\\??\\C:\\Users\\x\\Kiv"})
    EXPECT_EQ(KivBasProtectedRootLength(path, kData), 0u) << path.Data();
  EXPECT_EQ(KivBasProtectedRootLength(L"\\??\\C:\\ProgramData\\Kiv", L""), 0u);
}

TEST(ProtectedRoot, FindsTheMachineIdsFolderToo) {
  constexpr KivBasStringView kData = L"\\??\\C:\\ProgramData";
  for (const KivBasStringView path :
       {L"\\??\\C:\\ProgramData\\Common Files", L"\\??\\C:\\ProgramData\\common files\\A.dat"})
    EXPECT_EQ(KivBasProtectedRootLength(path, kData), kData.Length() + 13) << path.Data();
  for (const KivBasStringView path : {L"\\??\\C:\\ProgramData\\Common Filesx", L"\\??\\C:\\ProgramData\\Common"})
    EXPECT_EQ(KivBasProtectedRootLength(path, kData), 0u) << path.Data();
}

}  // namespace
