#include "net/sockets/winsock.h"

#include "base/sync/timeout.h"

namespace {

KivBasResult StartUp() {
  constexpr WORD kVersion = MAKEWORD(2, 2);
  WSADATA data{};
  if (const int error = WSAStartup(kVersion, &data)) return KivBasErrorFromWin32(error);
  return data.wVersion == kVersion ? BAS_OK : BAS_E_INVALID_DATA;
}

}  // namespace

KivBasResult KivFmwStartWinsock() {
  static const KivBasResult result = StartUp();
  return result;
}

void KivFmwSelectSets::Add(SOCKET socket, KivFmwSocketEvents events) {
  if (HasFlag(events, KivFmwSocketEvents::kRead)) FD_SET(socket, &read);
  if (HasFlag(events, KivFmwSocketEvents::kWrite)) FD_SET(socket, &write);
  if (HasFlag(events, KivFmwSocketEvents::kException)) FD_SET(socket, &exception);
}

KivFmwSocketEvents KivFmwSelectSets::EventsOf(SOCKET socket) {
  using enum KivFmwSocketEvents;
  return (FD_ISSET(socket, &read) ? kRead : kNone) | (FD_ISSET(socket, &write) ? kWrite : kNone) |
         (FD_ISSET(socket, &exception) ? kException : kNone);
}

KivBasResult KivFmwSelectSets::Select(uint32_t timeout_ms) {
  timeval limit{static_cast<long>(timeout_ms / 1000), static_cast<long>(timeout_ms % 1000 * 1000)};
  return KivFmwSocketResult(select(0, &read, &write, &exception, timeout_ms == kInfinite ? nullptr : &limit));
}
