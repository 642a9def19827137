// A minified script is one line with many tokens.

#include <string>

#include "base/streams/memory_stream.h"
#include "bench/support/measure.h"
#include "settings.h"
#include "system/startup/base_init.h"
#include "ui/resources/localizing_filter.h"

// Times the filter on a script of 50,000 repeated statements against one of 5,000. Linear work
// gives a ratio near 10 and meets the target of 12, while quadratic work would give about 100.
int wmain() {
  Require(BasFrameworkInit());
  KivBasRefPtr<KivUiLng> module;
  Require(KivUiLng::Create(module));
  KivUiLocalizingFilter filter(module);

  const auto filtering = [&](int token_count) {
    std::string script;
    while (token_count-- > 0) script += "show(document.body, \"$(@Greeting)|%name%=x|\", {after: 300});";
    // Holds its own copy of the script, which is built before the timing.
    return [&filter, script] {
      KivBasMemoryStream in(script), out;
      Require(filter.Filter(in, out, kSettingPageEntryLimit));
    };
  };
  Compare("filter a one-line script, ten times as long / once", 12, filtering(50'000), filtering(5'000));
  return 0;
}
