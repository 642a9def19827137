#pragma once

#include "base/enum_flags.h"
#include "base/native/windows.h"
#include "base/result.h"

#include <winsock2.h>

// Starts Winsock 2.2 the first time, and repeats that answer to any thread afterwards. It is never stopped.
KivBasResult KivFmwStartWinsock();

// For the answer of a Winsock call that reports failure as SOCKET_ERROR.
inline KivBasResult KivFmwSocketResult(int answer) { return answer == SOCKET_ERROR ? KivBasLastError() : BAS_OK; }

// What a socket is waited on for.
enum class KivFmwSocketEvents : uint32_t { kNone = 0, kRead = 1, kWrite = 2, kException = 4 };
KIV_ENUM_FLAGS(KivFmwSocketEvents);

// The three sets of one select call. Each takes 64 sockets and ignores any more.
struct KivFmwSelectSets {
  void Add(SOCKET socket, KivFmwSocketEvents events);
  KivFmwSocketEvents EventsOf(SOCKET socket);
  bool IsEmpty() const { return read.fd_count == 0 && write.fd_count == 0 && exception.fd_count == 0; }

  // Leaves only the sockets that are ready, which after a time-out are none. The sets must not be empty.
  KivBasResult Select(uint32_t timeout_ms);

  fd_set read{};
  fd_set write{};
  fd_set exception{};
};
