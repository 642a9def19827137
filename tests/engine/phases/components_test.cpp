#include <tuple>

#include "base/native/windows.h"
// After windows.h.
#include <winver.h>

#include "engine/components/file_version_reader.h"
#include "engine/components/version_data.h"
#include "engine/phases/self_update.h"
#include "tests/engine/phases/captured_log.h"
#include "tests/engine/phases/phase_fixture.h"

namespace {

using enum KivSetupComponentSource;

class Components : public PhaseTest {
 protected:
  void Load(const Names& names) {
    ASSERT_OK(CreateComponentData(*context, {}, data));
    ASSERT_OK(data->UpdateComponents(ToList(names), L"setup"));
  }

  KivBasRefPtr<KivSetupComponentData> data;
};

TEST_F(Components, TheHighestBuildWinsAndOfEqualOnesTheNearest) {
  constexpr struct {
    const wchar_t* name;
    uint32_t packaged, downloaded, installed;
    KivSetupComponentSource winner;
  } kCases[] = {{L"a", 7, 7, 7, kStartDir},  {L"b", 7, 8, 7, kTempUnpack}, {L"c", 0, 7, 7, kInstalled},
                {L"d", 6, 5, 7, kInstalled}, {L"e", 0, 1, 0, kTempUnpack}, {L"f", 0, 0, 0, kUnavailable}};
  Names names;
  for (const auto& c : kCases) {
    names.push_back(c.name);
    for (auto [reader, build] : {std::pair{package, c.packaged}, {unpacked, c.downloaded}, {backup, c.installed}}) {
      if (build == 0) continue;
      ASSERT_OK(reader->SetComponent({}, c.name, build, {}));
    }
  }
  Load(names);
  for (const auto& c : kCases) {
    KivSetupComponentSource source{};
    EXPECT_OK(data->GetSource(c.name, source));
    EXPECT_EQ(source, c.winner) << c.name;
  }

  KivBasString folder;
  EXPECT_EQ(data->GetComponentDirectory(L"f", folder), BAS_E_INVALID_DATA);
  EXPECT_EQ(data->GetComponentDirectory(L"A", folder), BAS_E_INVALIDARG);
  Offer({}, L"g", 0, L"g.txt");
  EXPECT_EQ(data->UpdateComponents(ToList({L"g"})), BAS_E_INVALID_DATA);
}

TEST_F(Components, TheSetupsVersionIsTheHighestBuildThatIsNoProducts) {
  Offer({}, L"setpx", 120, L"a");
  Offer({}, L"sapix", 125, L"b");
  Offer({}, L"p_notesx", 900, L"c");
  Load({L"setpx", L"sapix", L"p_notesx"});
  uint64_t version = 0;
  EXPECT_OK(KivSetupVersionData(data).GetPackedVersion(version));
  EXPECT_EQ(version, 0x0001'0000'0000'007Du);
}

TEST_F(Components, AnotherBootstrapGetsOurOptionsItsEngineAndOurPackage) {
  Offer({}, L"setpx", 1, L"kivsetupx.exe");
  Offer({}, L"sapix", 1, L"kivsetupapix.dll");
  Load({});
  const std::wstring folder = Variable(svInstallerStartDir);
  const std::wstring engine = L" /apidlldir=\"" + folder + L'"';
  const std::pair<const wchar_t*, std::wstring> cases[] = {
      {LR"(/update /APIDLLDIR=C:\old -a.b:"c d")",
       LR"( /update /a.b="c d")" + engine + L" /packagedir=\"" + folder + L'"'},
      {LR"(/PackageDir="D:\my pkg"\x\ /a="\"b\"")", LR"( /PackageDir="D:\my pkg\x\\" /a="\"b\"")" + engine}};
  for (const auto& [ours, theirs] : cases) {
    ASSERT_OK(variables->SetString(svCommandLine, ours));
    EXPECT_OK(KivSetupSelfUpdate(*context, *data).Run());
    KivSetupSelfUpdateResult answer;
    ASSERT_OK(SetupJsonReadSelfUpdateFinished(events.back().c_str() + events.back().find(L'{'), answer));
    EXPECT_EQ(answer.continue_state, KivSetupContinueState::kStartSetup);
    EXPECT_EQ(ToStd(answer.setup_exe_path), folder + L"\\kivsetupx.exe");
    EXPECT_EQ(ToStd(answer.setup_exe_params), theirs);
  }
  EXPECT_TRUE(variables->IsSet(svSelfUpdate));

  // A name that no command line can carry is refused, not changed.
  ASSERT_OK(variables->SetString(svCommandLine, LR"(/"a b"=c)"));
  EXPECT_EQ(KivSetupSelfUpdate(*context, *data).Run(), BAS_E_INVALIDARG);
}

// What the step could not read is traced with what it concerns, and where a component lies cannot be told, the setup
// goes on as it is.
TEST_F(Components, TheSelfUpdateTracesWhatItCouldNotRead) {
  const CapturedLog log(scratch, L"SETUP.SelfUpdate");
  Load({});
  EXPECT_OK(KivSetupSelfUpdate(*context, *data).Run());
  KivSetupSelfUpdateResult answer;
  ASSERT_OK(SetupJsonReadSelfUpdateFinished(events.back().c_str() + events.back().find(L'{'), answer));
  EXPECT_EQ(answer.continue_state, KivSetupContinueState::kContinue);
  for (const char* component : {"sapix", "setpx"})
    EXPECT_TRUE(log.Holds(CapturedLog::Error(BAS_E_INVALID_DATA, component))) << testing::PrintToString(log.Traces());

  // Installed components lie elsewhere, and their folders need no package.
  for (const wchar_t* component : {L"setpx", L"sapix"}) ASSERT_OK(backup->SetComponent({}, component, 1, {}));
  Load({});
  EXPECT_EQ(KivSetupSelfUpdate(*context, *data).Run(), BAS_E_NOT_FOUND);
  EXPECT_TRUE(log.Holds(CapturedLog::Error(BAS_E_NOT_FOUND, "svCommandLine"))) << testing::PrintToString(log.Traces());
  ASSERT_OK(variables->SetString(svCommandLine, L"/a"));
  ASSERT_OK(variables->Remove(svInstallerStartDir));
  EXPECT_EQ(KivSetupSelfUpdate(*context, *data).Run(), BAS_E_NOT_FOUND);
  EXPECT_TRUE(log.Holds(CapturedLog::Error(BAS_E_NOT_FOUND, "svInstallerStartDir")))
      << testing::PrintToString(log.Traces());
}

// Windows' own reader of version resources is the judge.
VS_FIXEDFILEINFO FixedFileInfo(const std::wstring& path) {
  std::vector<char> block(GetFileVersionInfoSizeW(path.c_str(), nullptr));
  EXPECT_TRUE(GetFileVersionInfoW(path.c_str(), 0, block.size(), block.data()));
  void* info = nullptr;
  UINT length = 0;
  EXPECT_TRUE(VerQueryValueW(block.data(), L"\\", &info, &length));
  VS_FIXEDFILEINFO fixed{};
  if (info && length >= sizeof fixed) fixed = *static_cast<VS_FIXEDFILEINFO*>(info);
  return fixed;
}

TEST(FileVersionReader, GivesTheNumbersOfTheVersionResourceOrLeavesThemAlone) {
  wchar_t system[MAX_PATH];
  ASSERT_NE(GetSystemDirectoryW(system, MAX_PATH), 0u);
  const std::wstring path = std::wstring(system) + L"\\kernel32.dll";
  const VS_FIXEDFILEINFO expected = FixedFileInfo(path);
  // Otherwise a build taken for the revision would pass unseen.
  ASSERT_NE(HIWORD(expected.dwFileVersionLS), LOWORD(expected.dwFileVersionLS));

  KivSetupFileVersionReader reader({});
  uint64_t packed = 0;
  ASSERT_OK(reader.GetFileVersion64(path.c_str(), packed));
  EXPECT_EQ(packed, uint64_t{expected.dwFileVersionMS} << 32 | expected.dwFileVersionLS);
  uint16_t major = 0, minor = 0, revision = 0;
  ASSERT_OK(reader.GetFileVersion(path.c_str(), major, minor, revision));
  EXPECT_EQ(major, HIWORD(expected.dwFileVersionMS));
  EXPECT_EQ(minor, LOWORD(expected.dwFileVersionMS));
  EXPECT_EQ(revision, LOWORD(expected.dwFileVersionLS));

  ScratchFolder scratch;
  const std::wstring text = scratch.Write(L"plain.txt", "no image");
  major = minor = revision = 7;
  packed = 7;
  EXPECT_EQ(reader.GetFileVersion(text.c_str(), major, minor, revision), BAS_E_NOT_FOUND);
  EXPECT_EQ(reader.GetFileVersion64(text.c_str(), packed), BAS_E_NOT_FOUND);
  EXPECT_EQ(std::tuple(major, minor, revision, packed), std::tuple(7, 7, 7, 7u));
}

}  // namespace
