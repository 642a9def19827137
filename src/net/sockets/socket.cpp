#include "net/sockets/socket.h"

#include <cstring>

#include "base/containers/memory.h"
#include "base/object/callable.h"
#include "base/object/scope_guard.h"
#include "ipc/async/operation.h"

#include <ws2tcpip.h>

namespace {

using enum KivFmwSocketEvents;

// One Winsock call in its overlapped form, which is an ordinary one without the last argument.
using TransferCall = KivBasCallable<int(WSABUF* rest, DWORD* moved, OVERLAPPED* overlapped)>;

KivBasResult WaitFor(SOCKET socket, KivFmwSocketEvents events) {
  KivFmwSelectSets sets;
  sets.Add(socket, events);
  return sets.Select(kInfinite);
}

KivBasResult CallWhenReady(SOCKET socket, KivFmwSocketEvents ready, const TransferCall& call, WSABUF rest,
                           DWORD& moved) {
  do {
    KIV_TRY(WaitFor(socket, ready));
    if (call(&rest, &moved, nullptr) == 0) return BAS_OK;
  } while (WSAGetLastError() == WSAEWOULDBLOCK);
  return KivBasLastError();
}

KivBasResult CallOverlapped(SOCKET socket, KivFmwAsyncOperation& operation, uint32_t done_before,
                            const TransferCall& call, WSABUF rest, DWORD& moved) {
  KIV_TRY(operation.Prepare(reinterpret_cast<HANDLE>(socket), KivFmwAsyncOperation::Want::kAll));
  KivBasResult result = BAS_OK;
  operation.Issue(done_before, [&](HANDLE, IO_STATUS_BLOCK*) -> NTSTATUS {
    if (call(&rest, &moved, &operation.Overlapped()) == 0) return STATUS_SUCCESS;
    result = WSAGetLastError() == WSA_IO_PENDING ? FMW_S_PENDING : KivBasLastError();
    return result == FMW_S_PENDING ? STATUS_PENDING : STATUS_UNSUCCESSFUL;
  });
  return result;
}

KivBasResult Transfer(SOCKET socket, KivFmwSocketEvents ready, const void* bytes, uint32_t size, uint32_t* done,
                      KivBasStreamOperation* operation, const TransferCall& call) {
  if (done) *done = 0;
  for (uint32_t total = 0; total < size;) {
    const WSABUF rest{size - total, static_cast<char*>(const_cast<void*>(bytes)) + total};
    DWORD moved = 0;
    const KivBasResult result =
        operation ? CallOverlapped(socket, static_cast<KivFmwAsyncOperation&>(*operation), total, call, rest, moved)
                  : CallWhenReady(socket, ready, call, rest, moved);
    if (result != BAS_OK) return result;
    if (moved == 0) return BAS_E_END_OF_DATA;
    if (done) {
      *done = moved;
      break;
    }
    total += moved;
  }
  return BAS_OK;
}

}  // namespace

KivFmwSocketAddress KivFmwSocketAddress::Loopback(int type) {
  KivFmwSocketAddress address{.length = sizeof(sockaddr_in), .type = type};
  sockaddr_in loopback{};
  loopback.sin_family = AF_INET;
  loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  KivBasMoveBytes(&address.storage, &loopback, sizeof loopback);
  return address;
}

KivBasResult KivFmwSocketAddress::FromText(const char* numeric, uint16_t port, KivFmwSocketAddress& address) {
  address = {};
  sockaddr_in v4{.sin_family = AF_INET, .sin_port = htons(port)};
  sockaddr_in6 v6{.sin6_family = AF_INET6, .sin6_port = htons(port)};
  if (inet_pton(AF_INET, numeric, &v4.sin_addr) == 1) {
    KivBasMoveBytes(&address.storage, &v4, address.length = sizeof v4);
  } else if (inet_pton(AF_INET6, numeric, &v6.sin6_addr) == 1) {
    KivBasMoveBytes(&address.storage, &v6, address.length = sizeof v6);
  } else {
    return BAS_E_INVALIDARG;
  }
  return BAS_OK;
}

KivBasResult KivFmwSocketAddress::OfSocket(SOCKET socket, End end, KivFmwSocketAddress& address) {
  address = {};
  address.length = sizeof address.storage;
  const auto get = end == End::kLocal ? getsockname : getpeername;
  return KivFmwSocketResult(get(socket, address.Get(), &address.length));
}

bool KivFmwSocketAddress::IsSameEndpoint(const KivFmwSocketAddress& other) const {
  if (GetFamily() != other.GetFamily()) return false;
  if (GetFamily() == Family::kIpv4) {
    const auto& mine = reinterpret_cast<const sockaddr_in&>(storage);
    const auto& theirs = reinterpret_cast<const sockaddr_in&>(other.storage);
    return mine.sin_port == theirs.sin_port && mine.sin_addr.s_addr == theirs.sin_addr.s_addr;
  }
  if (GetFamily() == Family::kIpv6) {
    const auto& mine = reinterpret_cast<const sockaddr_in6&>(storage);
    const auto& theirs = reinterpret_cast<const sockaddr_in6&>(other.storage);
    return mine.sin6_port == theirs.sin6_port && memcmp(&mine.sin6_addr, &theirs.sin6_addr, sizeof mine.sin6_addr) == 0;
  }
  return false;
}

KivFmwSocketAddress::Family KivFmwSocketAddress::GetFamily() const {
  if (storage.ss_family == AF_INET) return Family::kIpv4;
  return storage.ss_family == AF_INET6 ? Family::kIpv6 : Family::kOther;
}

KivBasResult KivFmwSocket::Create(const KivFmwSocketAddress& address) {
  KIV_TRY(KivFmwStartWinsock());
  (void)Close();
  const bool known = address.GetFamily() != KivFmwSocketAddress::Family::kOther;
  handle_ = socket(known ? address.storage.ss_family : AF_UNSPEC, address.type, address.protocol);
  return IsOpen() ? BAS_OK : KivBasLastError();
}

KivBasResult KivFmwSocket::Close() {
  return IsOpen() ? KivFmwSocketResult(closesocket(std::exchange(handle_, INVALID_SOCKET))) : BAS_OK;
}

KivBasResult KivFmwSocket::Bind(const KivFmwSocketAddress& address) const {
  return KivFmwSocketResult(bind(handle_, address.Get(), address.length));
}

KivBasResult KivFmwSocket::Listen(int backlog) const { return KivFmwSocketResult(listen(handle_, backlog)); }

KivBasResult KivFmwSocket::GetSockName(KivFmwSocketAddress& address) const {
  address.length = sizeof address.storage;
  return KivFmwSocketResult(getsockname(handle_, address.Get(), &address.length));
}

KivBasResult KivFmwSocket::Accept(KivFmwSocket& accepted) const {
  (void)accepted.Close();
  do {
    accepted.handle_ = accept(handle_, nullptr, nullptr);
    if (accepted.IsOpen()) return BAS_OK;
  } while (WSAGetLastError() == WSAECONNRESET);
  return KivBasLastError();
}

KivBasResult KivFmwSocket::AcceptFrom(const KivFmwSocketAddress& peer, KivFmwSocket& accepted) const {
  for (;;) {
    KIV_TRY(Accept(accepted));
    KivFmwSocketAddress from;
    from.length = sizeof from.storage;
    if (getpeername(accepted.handle_, from.Get(), &from.length) != 0) {
      const KivBasResult result = KivBasLastError();
      (void)accepted.Close();
      return result;
    }
    if (from.length == peer.length && memcmp(from.Get(), peer.Get(), peer.length) == 0) return BAS_OK;
  }
}

KivBasResult KivFmwSocket::Connect(const KivFmwSocketAddress& address) {
  if (connect(handle_, address.Get(), address.length) == 0) return BAS_OK;
  const KivBasResult result = WSAGetLastError() == WSAEWOULDBLOCK ? WaitUntilConnected() : KivBasLastError();
  if (Failed(result)) (void)Close();
  return result;
}

// A connection that fails never becomes writable: Windows reports it in the exception set.
KivBasResult KivFmwSocket::WaitUntilConnected() const {
  KIV_TRY(WaitFor(handle_, kWrite | kException));
  int error = 0;
  int size = sizeof error;
  KIV_TRY(KivFmwSocketResult(getsockopt(handle_, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size)));
  return error == 0 ? BAS_OK : KivBasErrorFromWin32(error);
}

KivBasResult KivFmwSocket::SetNonBlocking() const {
  u_long on = 1;
  return KivFmwSocketResult(ioctlsocket(handle_, FIONBIO, &on));
}

KivBasResult KivFmwSocket::SetNoDelay() const {
  const BOOL on = TRUE;
  return KivFmwSocketResult(
      setsockopt(handle_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on));
}

KivBasResult KivFmwSocket::Recv(void* buffer, uint32_t size, uint32_t* done, KivBasStreamOperation* operation) const {
  return Transfer(handle_, kRead, buffer, size, done, operation, [&](WSABUF* rest, DWORD* moved, OVERLAPPED* pending) {
    DWORD flags = 0;
    return WSARecv(handle_, rest, 1, moved, &flags, pending, nullptr);
  });
}

KivBasResult KivFmwSocket::Send(const void* data, uint32_t size, uint32_t* done,
                                KivBasStreamOperation* operation) const {
  return Transfer(handle_, kWrite, data, size, done, operation, [&](WSABUF* rest, DWORD* moved, OVERLAPPED* pending) {
    return WSASend(handle_, rest, 1, moved, 0, pending, nullptr);
  });
}

KivBasResult KivFmwSocket::RecvFrom(void* buffer, uint32_t size, KivFmwSocketAddress& sender, uint32_t* done,
                                    KivBasStreamOperation* operation) const {
  return Transfer(handle_, kRead, buffer, size, done, operation, [&](WSABUF* rest, DWORD* moved, OVERLAPPED* pending) {
    DWORD flags = 0;
    sender.length = sizeof sender.storage;
    return WSARecvFrom(handle_, rest, 1, moved, &flags, sender.Get(), &sender.length, pending, nullptr);
  });
}

KivBasResult KivFmwSocket::SendTo(const void* data, uint32_t size, const KivFmwSocketAddress& receiver, uint32_t* done,
                                  KivBasStreamOperation* operation) const {
  return Transfer(handle_, kWrite, data, size, done, operation, [&](WSABUF* rest, DWORD* moved, OVERLAPPED* pending) {
    return WSASendTo(handle_, rest, 1, moved, 0, receiver.Get(), receiver.length, pending, nullptr);
  });
}

KivBasResult KivFmwStreamSocket::Connect(const KivFmwSocketAddress& address) {
  (void)socket_.Close();
  if (address.GetFamily() == KivFmwSocketAddress::Family::kOther) return BAS_E_INVALIDARG;
  KivFmwSocketAddress stream_address = address;
  stream_address.type = SOCK_STREAM;
  KIV_TRY(socket_.Create(stream_address));
  KivBasScopeGuard close_on_failure([this] { return socket_.Close(); });
  KIV_TRY(socket_.SetNonBlocking());
  KIV_TRY(socket_.Connect(stream_address));
  close_on_failure.Dismiss();
  return BAS_OK;
}
