#pragma once

#include <utility>

#include "base/streams/stream.h"
#include "net/sockets/winsock.h"

// An address, with the type and the protocol of a socket for it.
struct KivFmwSocketAddress {
  enum class Family { kOther, kIpv4, kIpv6 };

  // 127.0.0.1, with the port left to the system.
  static KivFmwSocketAddress Loopback(int type = SOCK_STREAM);
  // An IPv4 or IPv6 address in its numeric form and a port; BAS_E_INVALIDARG for any other text.
  static KivBasResult FromText(const char* numeric, uint16_t port, KivFmwSocketAddress& address);
  // The local or the remote end of a connected socket.
  enum class End { kLocal, kPeer };
  static KivBasResult OfSocket(SOCKET socket, End end, KivFmwSocketAddress& address);

  Family GetFamily() const;
  // The same family, address and port.
  bool IsSameEndpoint(const KivFmwSocketAddress& other) const;
  sockaddr* Get() { return reinterpret_cast<sockaddr*>(&storage); }
  const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&storage); }

  sockaddr_storage storage{};
  int length = 0;
  int type = 0;
  int protocol = 0;
};

// Owns one socket, for one thread at a time.
//
// A transfer with `done` ends after one call that moved anything; without it, once all is moved. A closed peer gives
// BAS_E_END_OF_DATA. With an operation, which is a KivFmwAsyncOperation, it answers FMW_S_PENDING instead of waiting.
class KivFmwSocket {
 public:
  KivFmwSocket() = default;
  // Takes over a socket that was opened elsewhere.
  explicit KivFmwSocket(SOCKET adopted) : handle_(adopted) {}
  KivFmwSocket(KivFmwSocket&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_SOCKET)) {}
  KivFmwSocket& operator=(KivFmwSocket&& other) noexcept {
    if (this != &other) {
      (void)Close();
      handle_ = std::exchange(other.handle_, INVALID_SOCKET);
    }
    return *this;
  }
  ~KivFmwSocket() { (void)Close(); }

  KivBasResult Create(const KivFmwSocketAddress& address);
  KivBasResult Close();
  bool IsOpen() const { return handle_ != INVALID_SOCKET; }
  SOCKET handle() const { return handle_; }

  KivBasResult Bind(const KivFmwSocketAddress& address) const;
  KivBasResult Listen(int backlog) const;
  KivBasResult GetSockName(KivFmwSocketAddress& address) const;
  KivBasResult Accept(KivFmwSocket& accepted) const;
  // Closes every connection that does not come from `peer`, until one does.
  KivBasResult AcceptFrom(const KivFmwSocketAddress& peer, KivFmwSocket& accepted) const;
  // Waits for the outcome, also on a socket that does not block. A failure closes the socket.
  KivBasResult Connect(const KivFmwSocketAddress& address);
  KivBasResult SetNonBlocking() const;
  KivBasResult SetNoDelay() const;

  KivBasResult Recv(void* buffer, uint32_t size, uint32_t* done, KivBasStreamOperation* operation) const;
  KivBasResult Send(const void* data, uint32_t size, uint32_t* done, KivBasStreamOperation* operation) const;
  KivBasResult RecvFrom(void* buffer, uint32_t size, KivFmwSocketAddress& sender, uint32_t* done = nullptr,
                        KivBasStreamOperation* operation = nullptr) const;
  KivBasResult SendTo(const void* data, uint32_t size, const KivFmwSocketAddress& receiver, uint32_t* done = nullptr,
                      KivBasStreamOperation* operation = nullptr) const;

 private:
  KivBasResult WaitUntilConnected() const;

  SOCKET handle_ = INVALID_SOCKET;
};

// A TCP connection as a stream.
class KivFmwStreamSocket final : public KivBasStream {
 public:
  // Closes what was open. An address that is neither IPv4 nor IPv6 gives BAS_E_INVALIDARG.
  KivBasResult Connect(const KivFmwSocketAddress& address);

  KivFmwSocket& socket() { return socket_; }

  bool IsOpen() const override { return socket_.IsOpen(); }
  bool IsAsync() const override { return true; }
  bool CanRead() const override { return true; }
  bool CanWrite() const override { return true; }

  KivBasResult Read(void* buffer, uint32_t size, uint32_t* done = nullptr,
                    KivBasStreamOperation* operation = nullptr) override {
    return socket_.Recv(buffer, size, done, operation);
  }
  KivBasResult Write(const void* data, uint32_t size, uint32_t* done = nullptr,
                     KivBasStreamOperation* operation = nullptr) override {
    return socket_.Send(data, size, done, operation);
  }

 private:
  KivFmwSocket socket_;
};
