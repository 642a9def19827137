// The peak memory of reading a package description of 10 MiB, against its size. Its components list files that exist,
// so that the reader keeps them all.

#include <cstdio>
#include <fstream>
#include <string>

#include "base/native/windows.h"
#include "bench/support/measure.h"
#include "engine/components/package_cfg_reader.h"
#include "system/startup/base_init.h"

#include <psapi.h>

namespace {

constexpr size_t kDescriptionBytes = 10 << 20;
constexpr double kTarget = 8;

size_t PeakWorkingSet() {
  PROCESS_MEMORY_COUNTERS counters{};
  Require(GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)) ? BAS_OK : KivBasLastError());
  return counters.PeakWorkingSetSize;
}

// The shape that the tools write, without their white space: one product of many components with a few files each.
std::string MakeDescription(size_t bytes) {
  std::string text = R"({"data_version":1,"products":[{"name":"product","components":[)";
  for (size_t index = 0; text.size() < bytes; ++index) {
    text += R"({"comp_id":"component)" + std::to_string(index) + R"(","build_number":)" +
            std::to_string(index % 65536) + R"(,"files":["bin\\program.exe","a.dll","readme.txt"]},)";
  }
  return text + "]}]}";
}

std::wstring MakeFolder() {
  wchar_t temporary[MAX_PATH];
  GetTempPathW(MAX_PATH, temporary);
  const std::wstring folder = temporary + std::wstring(L"description_bench\\");
  for (const wchar_t* name : {L"", L"product", L"product\\bin"}) CreateDirectoryW((folder + name).c_str(), nullptr);
  for (const wchar_t* name : {L"product\\bin\\program.exe", L"product\\a.dll", L"product\\readme.txt"})
    std::ofstream((folder + name).c_str());
  return folder;
}

}  // namespace

int wmain() {
  Require(BasFrameworkInit());
  const std::wstring path = MakeFolder() + L"package.cfg";
  const std::string text = MakeDescription(kDescriptionBytes);
  std::ofstream(path.c_str(), std::ios::binary) << text;

  KivSetupPackageCfgReader reader;
  const size_t before = PeakWorkingSet();
  Require(reader.Load(path.c_str()));
  KivBasStringMap<uint32_t> builds;
  Require(reader.GetComponents(L"product", builds));
  const double grown = double(PeakWorkingSet() - before);
  const double ratio = grown / double(text.size());
  printf("%-56s %9.1f MiB / %9.1f MiB = %5.2f  (target %.2f%s)\n", "peak memory of reading package.cfg / its size",
         grown / (1 << 20), double(text.size()) / (1 << 20), ratio, kTarget, ratio <= kTarget ? "" : ", missed");
  printf("components read: %zu\n", builds.Size());
  return 0;
}
