#include "system/startup/module_entry.h"

#include <span>
#include <string>
#include <vector>

#include "base/native/nt_api.h"
#include "system/startup/base_init.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/results.h"

namespace {

constexpr wchar_t kModuleName[] = L"bare_module.dll";

std::vector<std::string> ExportsOf(HMODULE module) {
  const auto* base = reinterpret_cast<const char*>(module);
  const auto* headers =
      reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(
      base + headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT].VirtualAddress);
  EXPECT_EQ(exports->NumberOfFunctions, exports->NumberOfNames);
  std::vector<std::string> names;
  for (DWORD name : std::span(reinterpret_cast<const DWORD*>(base + exports->AddressOfNames), exports->NumberOfNames)) {
    names.emplace_back(base + name);
  }
  return names;
}

void UseOnce(HMODULE module) {
  KivBasResult (*init)() = nullptr;
  KivBasResult (*finish)() = nullptr;
  int32_t (*lock_count)() = nullptr;
  KivBasResult (*get_object)(GUID, void**) = nullptr;
  BasFindExport(module, "KivModuleInit", init);
  BasFindExport(module, "KivModuleFinish", finish);
  BasFindExport(module, "GetLockCount", lock_count);
  BasFindExport(module, "GetKivObject", get_object);

  void* object = nullptr;
  EXPECT_EQ(lock_count(), 0);
  EXPECT_OK(finish());
  ASSERT_OK(init());
  ASSERT_OK(get_object({}, &object));
  ASSERT_OK(init());
  EXPECT_OK(finish());
  EXPECT_EQ(lock_count(), 1);
  static_cast<KivBasLockable*>(object)->Unlock();
  EXPECT_EQ(lock_count(), 0);
  EXPECT_OK(finish());
  EXPECT_EQ(get_object({}, &object), BAS_E_NOT_INITIALIZED);
}

TEST(ModuleEntry, ALibraryInitialisesTwiceFinishesUnloadsAndLoadsAgain) {
  for (int round = 0; round < 2; ++round) {
    const HMODULE module = LoadLibraryW(kModuleName);
    ASSERT_NE(module, nullptr);
    ASSERT_EQ(ExportsOf(module),
              (std::vector<std::string>{"GetKivObject", "GetLockCount", "KivModuleFinish", "KivModuleInit"}));
    UseOnce(module);
    UseOnce(module);
    ASSERT_TRUE(FreeLibrary(module));
    EXPECT_EQ(GetModuleHandleW(kModuleName), nullptr);
  }
}

TEST(ModuleEntry, AnInitialisationWithoutMemoryForItsLockIsUndoneAndCanBeRepeated) {
  KivBasModuleLifetime lifetime({});
  ASSERT_OK(lifetime.Init());
  ASSERT_OK(lifetime.Finish());
  const int32_t count = KivBasInitCount();
  FailEachAllocation([&] { return lifetime.Init(); }, [&] { EXPECT_EQ(KivBasInitCount(), count); });
  EXPECT_NE(KivBasGetModuleLock(), nullptr);
  EXPECT_OK(lifetime.Finish());
  EXPECT_EQ(KivBasInitCount(), count);
}

}  // namespace
