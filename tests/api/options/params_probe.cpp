// Reads each products.cfg that its arguments name as a setup started without options does, and prints for each one
// line: "dropped" where the setup counts its command line alone, else "taken" and the number of members that it
// skipped; then what it takes from the file.

#include <cstdio>
#include <string>

#include "api/options/command_line.h"
#include "tests/support/trace_recorder.h"

namespace {

std::wstring Listed(const KivBasStringVector& names) {
  std::wstring text;
  for (const KivBasString& name : names) text += (text.empty() ? L"" : L",") + ToStd(name);
  return text;
}

std::wstring Listed(const KivSetupSelection& selection) { return selection.all ? L"all" : Listed(selection.products); }

std::wstring Describe(const KivSetupCommandLine& options) {
  std::wstring text;
  const auto add = [&](bool set, const std::wstring& word) {
    if (set) text += L" " + word;
  };
  add(options.IsInstall(), L"install=" + Listed(options.GetInstallList()));
  add(options.IsUninstall(), L"uninstall=" + Listed(options.GetUninstall()));
  add(options.IsRepair(), L"repair=" + Listed(options.GetRepair()));
  add(options.IsUpdate(), L"update");
  add(options.HasPck(), L"pck=" + ToStd(options.GetPck()));
  add(options.IsOffline(), L"offline");
  add(options.IsBeta(), L"beta");
  for (const auto& [product, properties] : options.GetProperties()) {
    for (const auto& [name, value] : properties) add(true, ToStd(product) + L"." + ToStd(name) + L"=" + ToStd(value));
  }
  return text;
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
  for (int index = 1; index < count; ++index) {
    TraceRecorder recorder;
    KivSetupCommandLine options(recorder.logger());
    if (Failed(options.Parse(L"", arguments[index]))) return 1;
    if (!recorder.At(KivLogLevel::kWarn).empty()) {
      std::wprintf(L"dropped%ls\n", Describe(options).c_str());
    } else {
      std::wprintf(L"taken %zu%ls\n", recorder.At(KivLogLevel::kError).size(), Describe(options).c_str());
    }
  }
  return 0;
}
