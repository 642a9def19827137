// payload_probe [START [LENGTH]]: lists what the scanner finds in that region of each file.

#include <cstdlib>

#include "formats/trust/payload/scanner.h"
#include "formats/trust/results.h"
#include "tests/support/cases.h"

int wmain(int count, wchar_t** arguments) {
  return JudgeCases([&](KivBasSeekableStream& file) {
    KivFmwPayloadScanner scanner(file, count > 1 ? _wtoi(arguments[1]) : 0,
                                 count > 2 ? _wtoi(arguments[2]) : UINT32_MAX);
    std::string found;
    KivFmwPayloadType type = kPayloadNone;
    KivBasResult result = BAS_OK;
    while (Succeeded(result = scanner.Scan(type))) found += std::to_string(type) + ",";
    Report("found", found);
    Report("finished", result == FMW_W_SCAN_FINISHED && scanner.Scan(type) == FMW_W_SCAN_FINISHED);
  });
}
