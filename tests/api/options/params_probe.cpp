// Reads each products.cfg that its arguments name as a setup started without options does, and prints for each one
// line: "dropped" where the setup counts its command line alone, else "taken" and the number of members that it
// skipped; then what it takes from the file.

#include <cstdio>
#include <string>

#include "api/options/command_line.h"
#include "tests/api/options/options_text.h"
#include "tests/support/trace_recorder.h"

int wmain(int count, wchar_t** arguments) {
  for (int index = 1; index < count; ++index) {
    TraceRecorder recorder;
    KivSetupCommandLine options(recorder.logger());
    if (Failed(options.Parse(L"", arguments[index]))) return 1;
    const std::wstring taken = Describe(options);
    const std::wstring shown = taken.empty() ? taken : L" " + taken;
    if (!recorder.At(KivLogLevel::kWarn).empty()) {
      std::wprintf(L"dropped%ls\n", shown.c_str());
    } else {
      std::wprintf(L"taken %zu%ls\n", recorder.At(KivLogLevel::kError).size(), shown.c_str());
    }
  }
  return 0;
}
