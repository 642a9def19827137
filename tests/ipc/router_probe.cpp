// router_probe server|client PIPE [PEER_ID]: an endpoint in a process of its own. A server says "listening" and runs
// until its input ends. A client runs until it is disconnected, and its exit code is how often it was connected.

#include <cstdio>
#include <cwchar>

#include "system/startup/base_init.h"
#include "tests/ipc/endpoint.h"

int wmain(int count, wchar_t** arguments) {
  const bool is_server = std::wcscmp(arguments[1], L"server") == 0;
  if (Failed(BasFrameworkInit())) return -1;

  Endpoint endpoint(is_server ? KivFmwRouterRole::kServer : KivFmwRouterRole::kClient);
  KivBasResult result = endpoint.Open(arguments[2]);
  if (Succeeded(result) && count > 3) result = endpoint.router->ExpectPeer(std::wcstoul(arguments[3], nullptr, 10));
  if (Succeeded(result)) result = endpoint.router->Start();
  if (Failed(result)) return ToSigned(result);

  if (!is_server) return endpoint.disconnected.Await() ? endpoint.connected.Count() : -1;
  std::puts("listening");
  std::fflush(stdout);
  while (std::getchar() != EOF) continue;
  return ToSigned(endpoint.router->Stop());
}
