#include "services/file_system_service.h"
#include "services/instance_mutex.h"
#include "services/module_path_service.h"
#include "services/process_service.h"
#include "services/reg_key_service.h"
#include "services/system_info_service.h"
#include "services/temp_folder_service.h"
#include "tests/support/environment_variable.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/scratch_key.h"

namespace {

TEST(InstanceMutex, IsKeptOnlyByTheOneThatAcquiredIt) {
  KivBasRefPtr<KivBasInstanceMutex> first, second;
  ASSERT_OK(CreateInstanceMutex(L"instance test", {}, first));
  ASSERT_OK(CreateInstanceMutex(L"instance test", {}, second));
  KivBasInstanceState state{};
  EXPECT_OK(second->Check(state));
  EXPECT_OK(first->Acquire());
  EXPECT_OK(first->Acquire());
  EXPECT_OK(first->Check(state));
  EXPECT_EQ(state, KivBasInstanceState::kHeldByThis);
  EXPECT_EQ(second->Acquire(), BAS_E_ALREADY_EXISTS);

  first->ReleaseMutex();
  EXPECT_OK(first->Acquire()) << "the one that lost must have let go";
  first.Reset();
  EXPECT_OK(second->Acquire());

  KivBasInstanceMutex unnamed({});
  EXPECT_EQ(unnamed.Check(state), BAS_E_NOT_INITIALIZED);
  EXPECT_EQ(unnamed.Acquire(), BAS_E_NOT_INITIALIZED);
}

TEST(RegKeyService, MovesDownOneComponentAtATime) {
  const ScratchKey scratch(HKEY_CURRENT_USER, L"Software\\KivServiceTest");
  KivBasRefPtr<KivBasRegKeyService> key;
  ASSERT_OK(KivBasCreateRegKeyService(HKEY_CURRENT_USER, key));
  EXPECT_FALSE(key->ValueExists(L"name"));
  ASSERT_OK(key->CreateEachComponent(scratch.path() + L"\\A\\\\B"));
  EXPECT_TRUE(scratch.Has(L"A\\B"));

  scratch.SetText(L"A\\B", L"name", L"text");
  KivBasString text;
  EXPECT_OK(key->ReadString(L"name", text));
  EXPECT_OK(key->DeleteValue(L"name"));
  EXPECT_EQ(key->ReadString(L"name", text), BAS_E_FILE_NOT_FOUND);
  EXPECT_EQ(text, L"text");

  EXPECT_OK(key->Close());
  EXPECT_OK(key->DeleteSubkeyTree(scratch.path() + L"\\A"));
  EXPECT_FALSE(scratch.Has(L"A"));
  // Product modules tell a key that is gone already from a failure by this code.
  for (const wchar_t* missing : {L"\\A", L"\\A\\B"})
    EXPECT_EQ(key->DeleteSubkeyTree(scratch.path() + missing), BAS_E_KEY_NOT_FOUND) << missing;
}

TEST(FileSystemService, CreatesCopiesAndDeletes) {
  const ScratchFolder scratch;
  KivBasFileSystemService files;
  const std::wstring source = scratch.Write(L"source", "content");
  const std::wstring folder = scratch / L"a\\b";
  ASSERT_OK(files.CreateDirectoryTree(folder, KivBasCreateParents::kYes, nullptr));
  EXPECT_EQ(files.CopyFile(source, {}, KivBasIfExists::kReplace), BAS_E_INVALIDARG);
  EXPECT_OK(files.CopyFile(source, folder + L"\\copy.log", KivBasIfExists::kFail));
  EXPECT_TRUE(Failed(files.CopyFile(source, folder + L"\\copy.log", KivBasIfExists::kFail)));
  EXPECT_EQ(scratch.Read(L"a\\b\\copy.log"), "content");
  EXPECT_OK(files.DirectoryExists(folder));
  EXPECT_EQ(files.FileExists(folder), BAS_E_FILE_NOT_FOUND);

  uint32_t count = 0;
  EXPECT_OK(files.DeleteFilesByPattern(folder, L"*.log", KivBasDeleteFlags::kNone, count));
  EXPECT_EQ(count, 1u);
  EXPECT_OK(files.DeleteDirectoryTree(scratch / L"a", KivBasRecursive::kYes));
  EXPECT_OK(files.DeleteFile(source));
  EXPECT_FALSE(scratch.Has(L"a") || scratch.Has(L"source"));
}

TEST(SystemInfoService, TellsEachWindowsApart) {
  using Service = KivBasSystemInfoService;
  using enum KivBasProductType;
  const std::pair<bool (Service::*)(), std::string> questions[] = {
      {&Service::IsWindows2000, "2000 "},
      {&Service::IsWindowsXP, "XP "},
      {&Service::IsWindowsVista, "Vista "},
      {&Service::IsWindows7, "7 "},
      {&Service::IsWindows8, "8 "},
      {&Service::IsWindows81, "8.1 "},
      {&Service::IsWindowsServer2003, "2003 "},
      {&Service::IsWindowsServer2008, "2008 "},
      {&Service::IsWindowsServer2008R2, "2008R2 "},
      {&Service::IsWindowsServer2012, "2012 "},
      {&Service::IsWindowsServer2012R2, "2012R2 "},
      {&Service::IsPersonalSuite, "home "},
      {&Service::IsEnterpriseSuite, "enterprise "},
      {&Service::IsStorageServerSuite, "storage "},
      {&Service::IsBladeSuite, "web "},
      {&Service::IsDatacenterSuite, "datacenter "},
  };
  const std::tuple<uint32_t, uint32_t, KivBasProductType, uint32_t, std::string> cases[] = {
      {5, 0, kWorkstation, 0, "2000 "},
      {5, 1, kWorkstation, 0x200, "XP home "},
      {6, 0, kWorkstation, 0, "Vista "},
      {6, 1, kWorkstation, 0, "7 "},
      {6, 2, kWorkstation, 0, "8 "},
      {6, 3, kWorkstation, 0, "8.1 "},
      {10, 0, kWorkstation, 0, ""},
      {5, 2, kServer, 0x400, "2003 web "},
      {6, 0, kServer, 0x2, "2008 enterprise "},
      {6, 1, kDomainController, 0, "2008 2008R2 "},
      {6, 2, kServer, 0x2000, "2012 storage "},
      {6, 3, kServer, 0x80, "2012R2 datacenter "},
  };
  for (const auto& [major, minor, type, suites, expected] : cases) {
    const KivBasOsInfo os{.platform = KivBasPlatform::kWindowsNt,
                          .major = major,
                          .minor = minor,
                          .suite_mask = suites,
                          .product_type = type};
    Service service(os);
    std::string answers;
    for (const auto& [ask, name] : questions) answers += (service.*ask)() ? name : "";
    EXPECT_EQ(answers, expected);
  }
}

TEST(SystemInfoService, KnowsTheUserAndTheSession) {
  KivBasSystemInfoService service;
  KivBasString user;
  EXPECT_OK(service.GetUserName(user));
  EXPECT_EQ(user, _wgetenv(L"USERNAME"));
  DWORD expected = 0;
  uint32_t session = UINT32_MAX;
  ASSERT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &expected));
  EXPECT_OK(service.GetCurrentSessionId(session));
  EXPECT_EQ(session, expected);
}

TEST(ProcessService, AnswersForNothingThenForWhatItStartedOrOpened) {
  constexpr uint32_t kPatience = 120'000;
  KivBasProcessService process;
  bool running = true;
  EXPECT_OK(process.IsRunning(running));
  EXPECT_FALSE(running);
  EXPECT_OK(process.Wait(kInfinite));

  uint32_t exit_code = 0;
  ASSERT_OK(process.StartWithElevationFallback(_wgetenv(L"COMSPEC"), L" /c exit 42", KivBasElevate::kIfNeeded, {}));
  ASSERT_OK(process.Wait(kPatience));
  EXPECT_OK(process.GetExitCode(exit_code));
  EXPECT_EQ(exit_code, 42u);
  EXPECT_EQ(process.Start(L"C:\\missing.exe", {}, {}), BAS_E_FILE_NOT_FOUND);

  ASSERT_OK(process.Open(GetCurrentProcessId()));
  EXPECT_EQ(process.Wait(0), BAS_W_TIMEOUT);
  EXPECT_OK(process.IsRunning(running));
  EXPECT_TRUE(running);
}

TEST(PathServices, NameThisProgramAndTheTemporaryFolder) {
  wchar_t program[MAX_PATH];
  ASSERT_NE(GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
  KivBasModulePathService modules;
  KivBasString path;
  EXPECT_OK(modules.GetCallerModulePath(path));
  EXPECT_EQ(modules.GetModuleDirectory(reinterpret_cast<HMODULE>(program), path), BAS_E_INVALIDARG);
  EXPECT_EQ(path, program);

  const EnvironmentVariable temporary(L"TMP", L"C:\\elsewhere");
  EXPECT_OK(KivBasTempFolderService().GetTempDirectory(path));
  EXPECT_TRUE(path.StartsWith(L"C:\\elsewhere"));
}

}  // namespace
