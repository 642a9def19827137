// package_description_probe PATH...   prints the result of loading each package description, one a line

#include <cstdio>

#include "engine/components/package_cfg_reader.h"
#include "system/startup/base_init.h"

int wmain(int count, wchar_t** paths) {
  if (Failed(BasFrameworkInit())) return 1;
  for (int i = 1; i < count; ++i) {
    KivSetupPackageCfgReader reader;
    std::printf("%u\n", ToUnsigned(reader.Load(paths[i])));
  }
  return 0;
}
