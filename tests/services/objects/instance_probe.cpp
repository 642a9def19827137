// Looks at the setup's instance mutex and tries to take it, printing the state and both results. It then stays until
// its input ends.

#include <cstdio>

#include "services/instance_mutex.h"

int wmain() {
  KivBasRefPtr<KivBasInstanceMutex> mutex;
  if (Failed(CreateInstanceMutex(kSetupInstanceName, {}, mutex))) return 1;
  KivBasInstanceState state{};
  const KivBasResult checked = mutex->Check(state);
  const KivBasResult acquired = mutex->Acquire();
  std::printf("%u %X %X\n", static_cast<uint32_t>(state), ToUnsigned(checked), ToUnsigned(acquired));
  std::fflush(stdout);
  while (std::getchar() != EOF) continue;
  return 0;
}
