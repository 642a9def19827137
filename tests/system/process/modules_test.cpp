#include "base/native/counted_string.h"
#include "base/native/handle.h"
#include "base/object/scope_guard.h"
#include "base/paths/path_parts.h"
#include "base/text/text_compare.h"
#include "system/folders/known_folders.h"
#include "system/process/current_user.h"
#include "system/process/image_path.h"
#include "system/process/loaded_module.h"
#include "system/process/module_list.h"
#include "system/process/module_lookup.h"
#include "system/process/search_path.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"
#include "tests/support/scratch_folder.h"

#include <sddl.h>
#include <shlobj.h>

namespace {

std::wstring PathOf(HMODULE module) {
  wchar_t path[1024] = {};
  GetModuleFileNameW(module, path, std::size(path));
  return path;
}

// Lets the system's own record say something else for a while.
auto Pretend(UNICODE_STRING& field, const wchar_t* text) {
  const UNICODE_STRING original = field;
  RtlInitUnicodeString(&field, text);
  return KivBasScopeGuard([&field, original] { field = original; });
}

TEST(ModuleLookup, AgreesWithKernel32) {
  KivBasString text;
  ASSERT_OK(KivBasGetModulePathByAddress(KivBasCaptureCallerFrame(), text));
  EXPECT_EQ(ToStd(text), PathOf(nullptr));
  ASSERT_OK(KivBasGetCallerModuleDirectory(text));
  EXPECT_EQ(text, KivBasPathParentViewOf(PathOf(nullptr)));

  const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  KivBasModuleLookupResult module;
  ASSERT_OK(KivBasFindLoadedModule(kernel32 + 100, KivBasModuleNames::kBoth, module));
  EXPECT_EQ(module.base, kernel32);
  EXPECT_TRUE(KivBasEqualsNoCase(module.base_name, L"kernel32.dll"));
  EXPECT_EQ(ToStd(module.full_path), PathOf(kernel32));

  EXPECT_EQ(KivBasFindLoadedModule(&text, KivBasModuleNames::kNone, module), BAS_E_INVALID_DATA);
  HMODULE base = nullptr;
  ASSERT_OK(KivBasGetModuleBaseByAddress(kernel32 + 100, base));
  EXPECT_EQ(base, kernel32);
  EXPECT_EQ(KivBasGetModuleBaseByAddress(&text, base), BAS_E_INVALID_DATA);
  EXPECT_EQ(KivBasGetModulePath(kernel32 + 100, text), BAS_E_INVALIDARG);
  KivBasTextBuffer no_room;
  size_t needed = 0;
  EXPECT_EQ(KivBasGetModulePathToText(kernel32, no_room, &needed), BAS_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(needed, PathOf(kernel32).size() + 1);
}

TEST(ModuleLookup, AModuleOnAShareKeepsBothBackslashes) {
  auto& program = *reinterpret_cast<LDR_DATA_TABLE_ENTRY*>(BasCurrentPeb()->Ldr->InLoadOrderModuleList.Flink);
  for (const auto* name :
       {L"\\\\srv\\share\\a.exe", L"\\\\?\\UNC\\srv\\share\\a.exe", L"\\??\\UNC\\srv\\share\\a.exe"}) {
    const auto restore = Pretend(program.FullDllName, name);
    KivBasString path;
    EXPECT_OK(KivBasGetCallerModuleDirectory(path));
    EXPECT_EQ(path, L"\\\\srv\\share");
    EXPECT_OK(KivBasGetModulePath(KivBasOwnModule(), path));
    EXPECT_EQ(path, L"\\\\srv\\share\\a.exe");
  }
}

TEST(ModuleList, BeginsWithTheProgramAndHasEveryModulesPlace) {
  KivBasProcessModuleList list;
  ASSERT_OK(
      list.Load(GetCurrentProcessId(), KivBasModuleListOptions::kDosPaths | KivBasModuleListOptions::kBaseAndSize));
  EXPECT_GE(list.Count(), 3u);
  KivBasSharedPtr<KivBasModuleEntry> entry;
  ASSERT_OK(list.Next(entry));
  EXPECT_EQ(ToStd(entry->name), PathOf(nullptr));
  for (KivBasResult more = list.Reset(); more == BAS_OK; more = list.MoveNext()) {
    ASSERT_OK(list.Next(entry));
    EXPECT_TRUE(entry->name.View().IsAbsolutePath()) << entry->name.CStr();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(GetModuleHandleW(KivBasPathFileNameOf(entry->name).Data())), entry->base);
    EXPECT_NE(entry->size, 0u);
  }

  ASSERT_OK(list.Load(GetCurrentProcessId(), KivBasModuleListOptions::kDevicePaths));
  ASSERT_OK(list.Next(entry));
  EXPECT_TRUE(entry->name.StartsWith(L"\\"));
  EXPECT_EQ(entry->base, 0u);
  EXPECT_TRUE(Failed(list.Load(0x7FFFFFF0, KivBasModuleListOptions::kNone)));
  EXPECT_EQ(list.Count(), 0u);
}

TEST(ModuleList, TurnsLoaderPathsIntoDosPaths) {
  ASSERT_OK(KivBasKnownFolders::InitOnce());
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"\\??\\D:\\a.dll", L"D:\\a.dll"},
      {L"\\systemroot\\system32\\a.dll", L"C:\\windows\\system32\\a.dll"},
      {L"\\SystemRootless\\a.dll", L"C:\\SystemRootless\\a.dll"},
      {L"\\??\\UNC\\srv\\share\\a.dll", L"\\\\srv\\share\\a.dll"},
      {L"\\\\srv\\share\\a.dll", L"\\\\srv\\share\\a.dll"},
  };
  for (const auto& [loader_path, expected] : cases) {
    KivBasString path;
    ASSERT_OK(path.Assign(loader_path));
    EXPECT_OK(KivBasLoaderPathToDos(path));
    EXPECT_TRUE(KivBasEqualsNoCase(path, expected)) << path.CStr();
  }
}

TEST(ImagePath, ComesFromTheProcessOrFromTheKernel) {
  KivBasString path;
  ASSERT_OK(KivBasGetProcessImagePathString(GetCurrentProcessId(), path));
  EXPECT_EQ(ToStd(path), PathOf(nullptr));
  {
    const std::wstring real = PathOf(nullptr);
    const auto restore = Pretend(BasCurrentPeb()->ProcessParameters->ImagePathName, L"C:\\other.exe");
    ASSERT_OK(KivBasGetProcessImagePathByHandle(GetCurrentProcess(), KivBasCanReadMemory::kNo, path));
    EXPECT_EQ(ToStd(path), real);
  }
  EXPECT_TRUE(Failed(KivBasGetProcessImagePathString(0x7FFFFFF0, path)));

  wchar_t array[7];
  KivBasTextBuffer name(array);
  EXPECT_OK(KivBasGetProcessImagePathOrSystem(4, name));
  EXPECT_EQ(name.View(), L"System");
  wchar_t short_array[6];
  KivBasTextBuffer short_name(short_array);
  size_t needed = 0;
  EXPECT_EQ(KivBasGetProcessImagePathOrSystem(4, short_name, &needed), BAS_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(needed, 7u);
}

TEST(SearchPath, NeverHoldsARelativeFolder) {
  const auto restore = Pretend(BasCurrentPeb()->ProcessParameters->DllPath, L".;D:\\tools;;sub;E:;\\\\srv\\share");
  KivBasString system;
  ASSERT_OK(KivBasGetSystemModuleDirectory(system));
  const std::wstring common = ToStd(system) + L';' + ToStd(KivBasPathParentViewOf(system));

  KivBasString path;
  ASSERT_OK(KivBasGetFullPathName(L"D:\\app\\a.exe", L"D:\\extra", path));
  EXPECT_EQ(ToStd(path), L"D:\\app;" + common + L";D:\\extra;D:\\tools;\\\\srv\\share");

  const std::wstring own =
      ToStd(KivBasPathParentViewOf(PathOf(nullptr))) + L';' + common + L";D:\\tools;\\\\srv\\share";
  ASSERT_OK(KivBasResolveModulePath(L"D:\\lib\\a.dll", path));
  EXPECT_EQ(ToStd(path), L"D:\\lib;" + own);
  ASSERT_OK(KivBasResolveModulePath(L"D:\\half;half\\a.dll", path));
  EXPECT_EQ(ToStd(path), own);
}

TEST(LoadedModule, LoadsByPathButNeverFromTheCurrentFolder) {
  const ScratchFolder scratch;
  const std::wstring planted = scratch / L"planted.dll";
  ASSERT_TRUE(CopyFileW(L"C:\\windows\\system32\\version.dll", planted.c_str(), TRUE));
  wchar_t previous[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryW(scratch.path().c_str()));
  const KivBasScopeGuard restore([&] { return SetCurrentDirectoryW(previous); });

  KivBasLoadedModule module;
  EXPECT_EQ(module.Load(L"planted.dll"), BAS_E_PATH_NOT_FOUND);
  EXPECT_EQ(module.LoadSystemModule(L"planted.dll"), BAS_E_PATH_NOT_FOUND);
  EXPECT_EQ(module.GetProcAddress("VerQueryValueW", nullptr), BAS_E_PATH_NOT_FOUND);

  ASSERT_OK(module.Load(planted));
  EXPECT_EQ(module.handle(), GetModuleHandleW(L"planted.dll"));
  void* address = nullptr;
  ASSERT_OK(module.GetProcAddress("VerQueryValueW", &address));
  EXPECT_EQ(address, reinterpret_cast<void*>(GetProcAddress(module.handle(), "VerQueryValueW")));
  EXPECT_EQ(module.GetProcAddress("None", &address), KivBasErrorFromWin32(ERROR_PROC_NOT_FOUND));

  ASSERT_OK(module.LoadSystemModule(L"advapi32.dll"));
  EXPECT_EQ(module.handle(), GetModuleHandleW(L"advapi32.dll"));
  EXPECT_EQ(GetModuleHandleW(L"planted.dll"), nullptr);
}

TEST(CurrentUser, AgreesWithAdvapi32) {
  KivBasHandle token;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive()));
  TOKEN_USER user[16] = {};
  DWORD size = 0;
  ASSERT_TRUE(GetTokenInformation(token.Get(), TokenUser, user, sizeof(user), &size));
  wchar_t* expected = nullptr;
  ASSERT_TRUE(ConvertSidToStringSidW(user->User.Sid, &expected));
  KivBasString text;
  EXPECT_OK(KivBasGetCurrentUserSidText(text));
  EXPECT_EQ(text, expected);
  LocalFree(expected);

  bool is_administrator = false;
  ASSERT_OK(KivBasIsUserInGroup(is_administrator));
  EXPECT_EQ(is_administrator, IsUserAnAdmin() != FALSE);
}

}  // namespace
