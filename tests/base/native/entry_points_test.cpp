#include "base/native/cpu_features.h"
#include "base/native/kernel32_imports.h"
#include "base/native/nt_api.h"
#include "tests/support/results.h"

TEST(NtApi, FindsWhatTheSystemExportsAndCanBeLoadedAgain) {
  ASSERT_OK(BasLoadNtApi());
  ASSERT_OK(BasLoadNtApi());
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  EXPECT_EQ(BasNtApi().module, ntdll);
  EXPECT_EQ(reinterpret_cast<void*>(BasNtApi().ZwCreateMutant),
            reinterpret_cast<void*>(GetProcAddress(ntdll, "ZwCreateMutant")));
  EXPECT_EQ(BasFindExport(ntdll, "NoSuchEntryPoint"), nullptr);

  const DWORD before = GetTickCount();
  const uint32_t ticks = BasTickCount();
  EXPECT_LE(ticks - before, GetTickCount() - before);
}

TEST(Kernel32Imports, AProgramThatCannotStartGivesItsError) {
  ASSERT_OK(KivBasKernel32Imports::Load());
  STARTUPINFOW startup{.cb = sizeof startup};
  PROCESS_INFORMATION process{};
  EXPECT_EQ(KivBasCreateProcessW(L"C:\\absent.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                 &process),
            BAS_E_FILE_NOT_FOUND);
}

TEST(NativeBlocks, AgreeWithKernel32) {
  EXPECT_EQ(BasCurrentProcessId(), GetCurrentProcessId());
  EXPECT_EQ(BasCurrentThreadId(), GetCurrentThreadId());
  EXPECT_EQ(BasProcessHeap(), GetProcessHeap());
  EXPECT_STREQ(BasCurrentPeb()->ProcessParameters->CommandLine.Buffer, GetCommandLineW());
  EXPECT_EQ(BasCpuFeatures().HasSse2(), IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE) != FALSE);
}
