#include "tests/engine/phases/phase_fixture.h"
#include "tests/support/timing.h"
#include "tests/support/trace_recorder.h"

namespace {

std::string WithProducts(const std::string& products) { return R"({"data_version":1,"products":[)" + products + "]}"; }

std::string WithComponents(const std::string& components, const std::string& product = "a") {
  return WithProducts(R"({"name":")" + product + R"(","components":[)" + components + "]}");
}

class PackageDescription : public PhaseTest {
 protected:
  KivBasResult Load(const std::string& text) { return reader.Load(scratch.Write(L"package.cfg", text)); }

  using Builds = std::map<std::wstring, uint32_t>;
  Builds BuildsOf(KivBasStringView product) const {
    KivBasStringMap<uint32_t> found;
    EXPECT_OK(reader.GetComponents(product, found));
    Builds builds;
    for (const auto& [component, build] : found) builds[ToStd(component)] = build;
    return builds;
  }

  KivSetupPackageCfgReader reader;
};

TEST_F(PackageDescription, LeavesOutComponentsWithAMissingFile) {
  scratch.Write(L"own.exe");
  scratch.Write(L"a\\sub\\here");
  ASSERT_OK(Load(WithProducts(R"(
      {"name":"setup","components":[{"comp_id":"own","build_number":4294967295,"files":["own.exe"]}]},
      {"name":"a","other":0,"components":[
        {"comp_id":"whole","build_number":2,"files":["sub\\here"]},
        {"comp_id":"bare","build_number":3},
        {"comp_id":"partial","build_number":4,"files":["sub\\here","own.exe"]},
        {"comp_id":"folder","build_number":5,"files":["sub"]}]})")));

  EXPECT_EQ(BuildsOf({}), (Builds{{L"own", 4294967295}}));
  EXPECT_EQ(BuildsOf(L"a"), (Builds{{L"bare", 3}, {L"whole", 2}}));
  KivBasStringVector files;
  EXPECT_OK(reader.GetComponentFiles(L"a", L"whole", files));
  EXPECT_EQ(ToNames(files), Names{L"sub\\here"});
  EXPECT_EQ(reader.GetComponentFiles(L"A", L"whole", files), BAS_E_NOT_FOUND);
}

TEST_F(PackageDescription, EachQueryTracesItsArgumentsAsItIsEntered) {
  TraceRecorder traces;
  KivSetupPackageCfgReader traced(nullptr, nullptr, traces.logger());
  ASSERT_OK(traced.Load(scratch.Write(L"package.cfg", WithComponents(R"({"comp_id":"c","build_number":1})"))));
  const size_t before = traces.At(KivLogLevel::kDebug).size();

  KivBasStringVector names;
  KivBasStringMap<uint32_t> builds;
  EXPECT_OK(traced.GetProductNames(names));
  EXPECT_OK(traced.GetComponents(L"a", builds));
  EXPECT_EQ(traced.GetComponentFiles(L"a", L"missing", names), BAS_E_NOT_FOUND);

  const std::vector<std::wstring> all = traces.At(KivLogLevel::kDebug);
  const std::vector<std::wstring> entries(all.begin() + static_cast<ptrdiff_t>(before), all.end());
  ASSERT_EQ(entries.size(), 3u) << testing::PrintToString(entries);
  EXPECT_NE(entries[0].find(L"package.cfg'"), std::wstring::npos) << entries[0];
  EXPECT_NE(entries[1].find(L"'STR:a'"), std::wstring::npos) << entries[1];
  EXPECT_NE(entries[2].find(L"'STR:a', 'STR:missing'"), std::wstring::npos) << entries[2];
}

// What an author looks for: the product, the component and the file, or the two that are one name to Windows.
TEST_F(PackageDescription, ARefusedNameIsTracedWithItsProduct) {
  const std::pair<std::string, std::vector<std::wstring>> cases[] = {
      {WithComponents(R"({"comp_id":"payload","build_number":1,"files":["nul.txt"]})", "tally"),
       {L"'STR:tally'", L"'STR:payload'", L"'STR:nul.txt'"}},
      {WithComponents(R"({"comp_id":"c","build_number":1},{"comp_id":"C","build_number":1})", "tally"),
       {L"'STR:tally'", L"'STR:c'", L"'STR:C'"}},
      {WithProducts(R"({"name":"p","components":[]},{"name":"p","components":[]})"), {L"'STR:p', 'STR:p'"}},
      {WithProducts(R"({"name":"Tally","components":[]})"), {L"'STR:Tally'"}},
  };
  for (const auto& [text, named] : cases) {
    TraceRecorder traces;
    KivSetupPackageCfgReader traced(nullptr, nullptr, traces.logger());
    EXPECT_EQ(traced.Load(scratch.Write(L"package.cfg", text)), BAS_E_INVALID_DATA) << text;
    const std::vector<std::wstring> errors = traces.At(KivLogLevel::kError);
    ASSERT_FALSE(errors.empty()) << text;
    for (const std::wstring& name : named) EXPECT_NE(errors[0].find(name), std::wstring::npos) << errors[0];
    EXPECT_NE(errors[0].find(TraceRecorder::Code(BAS_E_INVALID_DATA)), std::wstring::npos) << errors[0];
  }
}

TEST_F(PackageDescription, AMalformedOrHostileOneLeavesTheReaderUnloaded) {
  const std::pair<std::string, KivBasResult> cases[] = {
      {R"({"data_version":1.0,"products":[]})", BAS_E_INVALID_DATA},
      {R"({"data_version":"1","products":[]})", BAS_E_INVALID_DATA},
      {R"({"data_version":1})", BAS_E_INVALID_DATA},
      {WithProducts("1"), BAS_E_INVALID_DATA},
      {WithProducts(R"({"name":"a"})"), BAS_E_INVALID_DATA},
      {WithComponents("", R"(..\\b)"), BAS_E_INVALID_DATA},
      {WithComponents(R"({"build_number":1})"), BAS_E_INVALID_DATA},
      {WithComponents(R"({"comp_id":"c","build_number":"1"})"), BAS_E_INVALID_DATA},
      {WithComponents(R"({"comp_id":"c","build_number":12.5})"), BAS_E_INVALIDARG},
      {WithComponents(R"({"comp_id":"c","build_number":-1})"), BAS_E_INVALIDARG},
      {WithComponents(R"({"comp_id":"c","build_number":4294967296})"), BAS_E_INVALIDARG},
      {WithComponents(R"({"comp_id":"c","build_number":1,"files":"f"})"), BAS_E_INVALID_DATA},
      {WithComponents(R"({"comp_id":"c","build_number":1,"files":[1]})"), BAS_E_INVALID_DATA},
      {WithComponents(R"({"comp_id":"c","build_number":1,"files":["..\\package.cfg"]})"), BAS_E_INVALID_DATA},
      {WithComponents(R"({"comp_id":"c","build_number":1,"files":["C:\\f"]})"), BAS_E_INVALID_DATA},
  };
  for (const auto& [text, result] : cases) {
    ASSERT_OK(Load(WithComponents("")));
    EXPECT_EQ(Load(text), result) << text;
    EXPECT_EQ(reader.Save(), BAS_E_NOT_INITIALIZED) << text;
  }
}

TEST_F(PackageDescription, IsSavedAsAsciiAndReadsBack) {
  const std::wstring name = L"\u017Elu\u0165-\u65E5.txt";
  scratch.Write(name);
  ASSERT_OK(reader.Load(scratch / L"package.cfg"));
  ASSERT_OK(reader.SetComponent(L"gone", L"c", 1, {}));
  ASSERT_OK(reader.SetComponent({}, L"c", 6, {}));
  ASSERT_TRUE(Succeeded(reader.SetComponent(L"setup", L"c", 7, ToList({name}))));
  EXPECT_OK(reader.RemoveProduct(L"gone"));
  EXPECT_EQ(reader.RemoveProduct({}), BAS_S_NOT_FOUND);
  ASSERT_OK(reader.Save());

  EXPECT_EQ(scratch.Read(L"package.cfg"),
            WithProducts("{\"components\":[{\"build_number\":7,\"comp_id\":\"c\","
                         "\"files\":[\"\\u017elu\\u0165-\\u65e5.txt\"]}],\"name\":\"setup\"}"));
  ASSERT_OK(reader.Load(scratch / L"package.cfg"));
  KivBasStringVector files;
  EXPECT_OK(reader.GetComponentFiles({}, L"c", files));
  EXPECT_EQ(ToNames(files), Names{name});
}

// Only what it read or wrote says which products the file names: a file held by another process names any.
TEST_F(PackageDescription, ListsTheFileOnlyWhereItReadItFoundNoneOrSavedIt) {
  const std::wstring path = scratch / L"package.cfg";
  ASSERT_OK(reader.Load(path));
  EXPECT_TRUE(reader.ListsTheFile()) << "missing";
  ASSERT_OK(reader.StartEmpty(path));
  EXPECT_FALSE(reader.ListsTheFile()) << "started empty";
  ASSERT_OK(reader.Save());
  EXPECT_TRUE(reader.ListsTheFile()) << "saved";
  ASSERT_OK(Load(WithComponents(R"({"comp_id":"c","build_number":1})")));
  EXPECT_TRUE(reader.ListsTheFile()) << "read";

  const HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_OK(reader.Load(path));
  EXPECT_FALSE(reader.ListsTheFile()) << "held";
  KivBasStringMap<uint32_t> builds;
  EXPECT_EQ(reader.GetComponents(L"a", builds), BAS_E_NOT_FOUND);
  CloseHandle(held);
}

// A list that names one file again and again, in either case, is timed against the same list behind a missing file,
// where the check ends at once: the two read, screen and keep the same names and look on disk once, and differ in the
// check of the repeats alone. That adds about a third, and stays below four times however busy the machine is, where a
// look on disk for each repeat takes sixty times as long.
TEST_F(PackageDescription, LooksForEachListedFileOnce) {
  scratch.Write(L"a\\f");
  std::string listed;
  for (int index = 0; index < 100'000; ++index) listed += index % 2 ? R"(,"F")" : R"(,"f")";
  const auto listing = [&](const wchar_t* name, const std::string& first) {
    return scratch.Write(name, WithComponents(R"({"comp_id":"c","build_number":1,"files":[)" + first + listed + "]}"));
  };
  const std::wstring unchecked = listing(L"unchecked.cfg", R"("missing")");
  const std::wstring repeated = listing(L"repeated.cfg", R"("f")");
  ASSERT_OK(reader.Load(unchecked));
  ASSERT_EQ(BuildsOf(L"a"), Builds{});

  auto load_unchecked = [&] { EXPECT_OK(reader.Load(unchecked)); };
  auto load_repeated = [&] { EXPECT_OK(reader.Load(repeated)); };
  const MedianTimes times = MediansInTurns(load_unchecked, load_repeated, kGrowthRounds);
  EXPECT_EQ(BuildsOf(L"a"), (Builds{{L"c", 1}}));
  EXPECT_LT(times.second / times.first, 4) << times.second << " s against " << times.first << " s";
}

TEST_F(PackageDescription, TheInstalledSetupsFilesLieInItsOwnFolder) {
  scratch.Write(L"base\\Setup\\installed.exe");
  scratch.Write(L"backup\\beside.exe");
  ASSERT_OK(backup->SetComponent({}, L"installed", 1, ToList({L"installed.exe"})));
  ASSERT_OK(backup->SetComponent({}, L"beside", 2, ToList({L"beside.exe"})));
  ASSERT_OK(backup->Save());
  EXPECT_EQ(RecordedBuild({}, L"installed"), 1u);
  EXPECT_EQ(RecordedBuild({}, L"beside"), 0u);
}

}  // namespace
