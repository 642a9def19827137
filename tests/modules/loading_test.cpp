#include <filesystem>
#include <thread>

#include "formats/trust/openssl_library.h"
#include "formats/trust/results.h"
#include "formats/trust/verified_file.h"
#include "formats/trust/verifier_service.h"
#include "modules/class_ids.h"
#include "modules/library.h"
#include "services/module_service.h"
#include "system/process/module_lookup.h"
#include "tests/modules/journal.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/scratch_key.h"

namespace {

const KivFmwOpenSslLibrary openssl;

std::wstring Built(const std::wstring& name) {
  KivBasString folder;
  EXPECT_OK(KivBasGetCallerModuleDirectory(folder));
  return ToStd(folder) + L'\\' + name + L".dll";
}

std::wstring FileOf(void* object) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(static_cast<HMODULE>(object), path, MAX_PATH);
  return path;
}

class Modules : public testing::Test {
 protected:
  void SetUp() override {
    TakeJournal();
    ASSERT_OK(modules_.Create());
  }

  std::wstring Install(const std::wstring& built, const std::wstring& name = L"sample") {
    const std::wstring path = folder_.Write(name + L".dll");
    EXPECT_TRUE(CopyFileW(Built(built).c_str(), path.c_str(), FALSE));
    return path;
  }

  KivBasResult Create(KivFmwModuleRegistry& from, const GUID& class_id = kProductClassId) {
    return from.CreateObjectFromModule({.module_name = L"sample", .class_id = class_id}, folder_.path(), object_);
  }

  KivFmwModuleRegistry& registry() { return modules_.registry(); }

  ScratchFolder folder_;
  KivFmwSignatureVerifierService modules_;
  void* object_ = nullptr;
};

TEST_F(Modules, AreInitialisedAndFinishedOnceForTwoManagersAndThenUnloaded) {
  const std::wstring path = Install(L"whole_module");
  KivBasRefPtr<KivBasModuleService> service;
  ASSERT_OK(KivBasCreateModuleService(service));
  ASSERT_OK(
      service->CreateObjectFromModule({.module_name = L"sample", .class_id = kUiClassId}, folder_.path(), object_));
  ASSERT_OK(Create(registry()));
  ASSERT_OK(Create(registry()));
  EXPECT_EQ(TakeJournal(), "load(held) init create2 create2 create2");
  EXPECT_TRUE(MayOpen(path.c_str(), DELETE));

  service = nullptr;
  EXPECT_OK(registry().UnloadUnused(false));
  EXPECT_EQ(TakeJournal(), "");
  EXPECT_OK(registry().UnloadUnused(true));
  EXPECT_EQ(TakeJournal(), "finish unload");
  EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr);
  EXPECT_TRUE(DeleteFileW(path.c_str()));
}

TEST_F(Modules, RunNoCodeWhenTheyAreRefused) {
  KivBasRefPtr<KivBasModuleService> service;
  ASSERT_OK(KivBasCreateModuleService(service));
  EXPECT_EQ(Create(registry()), BAS_E_FILE_NOT_FOUND);
  Install(L"unsigned_module");
  EXPECT_EQ(Create(registry()), BAS_E_INVALID_DATA);
  EXPECT_EQ(service->CreateObjectFromDescriptor({.module_name = L"unsigned_module"}, object_), BAS_E_INVALID_DATA);

  Install(L"whole_module");
  std::string changed = folder_.Read(L"sample.dll");
  changed[changed.find("create2")] = 'C';
  folder_.Write(L"sample.dll", changed);
  EXPECT_EQ(Create(registry()), FMW_W_SIGNATURE_MISMATCH);
  EXPECT_EQ(TakeJournal(), "");
  EXPECT_EQ(object_, nullptr);
}

TEST_F(Modules, GoUncheckedOnlyWhenThePolicyIsZero) {
  Install(L"unsigned_module");
  const ScratchKey policy(HKEY_LOCAL_MACHINE, L"Software\\Kiv");
  for (const std::string& value : {std::string("\2\0\0\0", 4), std::string(2, '\0')}) {
    policy.Set(L"", L"FactorySignatureVerification", REG_DWORD, value);
    EXPECT_EQ(Create(registry()), BAS_E_INVALID_DATA);
  }
  policy.Set(L"", L"FactorySignatureVerification", REG_DWORD, std::string(4, '\0'));
  EXPECT_OK(Create(registry()));
  EXPECT_EQ(TakeJournal(), "load init create2");
}

TEST_F(Modules, CannotBeSwappedWhileTheyAreVerified) {
  const std::wstring path = Install(L"whole_module");
  const std::wstring other = Install(L"unsigned_module", L"other");
  KivFmwVerifiedFile file;
  ASSERT_OK(file.Open(path));
  EXPECT_FALSE(MayOpen(path.c_str(), GENERIC_WRITE));
  EXPECT_FALSE(DeleteFileW(path.c_str()));
  EXPECT_FALSE(MoveFileW(path.c_str(), (folder_ / L"aside.dll").c_str()));
  EXPECT_FALSE(MoveFileExW(other.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));

  EXPECT_EQ(file.Open(other), BAS_E_INVALID_DATA);
  EXPECT_TRUE(file.path().IsEmpty());
  EXPECT_TRUE(MoveFileExW(other.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
}

// Beside this program lies an unsigned file of that name, which the system's search would find first.
TEST_F(Modules, InARelativeFolderAreLoadedFromWhereTheyWereChecked) {
  const std::wstring path = Install(L"whole_module", L"unsigned_module");
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(folder_.path());
  const KivBasResult result =
      registry().CreateObjectFromModule({.module_name = L"unsigned_module", .class_id = kUiClassId}, L".", object_);
  std::filesystem::current_path(before);
  ASSERT_OK(result);
  EXPECT_EQ(FileOf(object_), path);
}

TEST_F(Modules, AreFoundByClassIdInTheSetFolderAndNeverInTheCurrentOne) {
  const std::wstring path = Install(L"whole_module", kEngineModuleName);
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(folder_.path());
  EXPECT_EQ(registry().CreateObject(kEngineClassId, object_), BAS_E_FILE_NOT_FOUND);
  std::filesystem::current_path(before);

  ASSERT_OK(registry().SetModuleDirectory(folder_.path()));
  EXPECT_EQ(registry().CreateObject(kProductClassId, object_), BAS_E_INVALIDARG);
  ASSERT_OK(registry().CreateObject(kEngineClassId, object_));
  EXPECT_EQ(FileOf(object_), path);
}

TEST_F(Modules, AreFoundByDescriptorInTheRegisteredFolderOrElseInOurOwn) {
  const KivFmwModuleDescriptor descriptor{L"Sample", L"7", L"whole_module", kUiClassId};
  const ScratchKey key(HKEY_LOCAL_MACHINE, L"Software\\Kiv\\Sample", KEY_WOW64_64KEY);
  key.SetText(L"7", L"Dir", folder_.path());
  ASSERT_OK(registry().CreateObjectFromDescriptor(descriptor, object_));
  EXPECT_EQ(FileOf(object_), Built(L"whole_module"));

  ASSERT_OK(modules_.Create());
  const std::wstring path = Install(L"whole_module", L"whole_module");
  ASSERT_OK(registry().CreateObjectFromDescriptor(descriptor, object_));
  EXPECT_EQ(FileOf(object_), path);
}

TEST_F(Modules, WithHalfOfTheEntryPointsAreNeverInitialised) {
  Install(L"half_module");
  EXPECT_OK(Create(registry()));
  EXPECT_OK(registry().UnloadUnused(true));
  EXPECT_EQ(TakeJournal(), "load(held) create unload");
}

TEST_F(Modules, StayAfterAFailedFactoryButNotAfterAFailedStart) {
  Install(L"whole_module");
  SetEnvironmentVariableA(kFailInitVariable, "1");
  EXPECT_EQ(Create(registry()), BAS_E_ABORTED);
  SetEnvironmentVariableA(kFailInitVariable, nullptr);
  EXPECT_EQ(TakeJournal(), "load(held) init unload");

  EXPECT_EQ(Create(registry(), GUID{}), BAS_E_NOT_SUPPORTED);
  EXPECT_EQ(TakeJournal(), "load(held) init create2");
  EXPECT_EQ(object_, nullptr);
}

TEST_F(Modules, AreUnloadedAfterManyThreadsHaveSharedThem) {
  const std::wstring path = Install(L"whole_module");
  const auto use = [&] {
    for (int round = 0; round < 10; ++round) {
      KivFmwSignatureVerifierService own;
      ASSERT_OK(own.Create());
      void* object = nullptr;
      ASSERT_OK(own.registry().CreateObjectFromModule({.module_name = L"sample", .class_id = kUiClassId},
                                                      folder_.path(), object));
      EXPECT_EQ(FileOf(object), path);
    }
  };
  { const std::jthread threads[] = {std::jthread(use), std::jthread(use), std::jthread(use)}; }
  EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr);
}

TEST_F(Modules, ALibraryNeedsBothEntryPointsButNoSignature) {
  KivFmwModuleLibrary library;
  EXPECT_TRUE(Failed(library.Load(Built(L"half_module"))));
  EXPECT_EQ(TakeJournal(), "load unload");
  EXPECT_OK(library.Load(Built(L"unsigned_module")));
  EXPECT_OK(library.Unload());
  EXPECT_OK(library.Unload());
  EXPECT_EQ(TakeJournal(), "load init finish unload");
}

}  // namespace
