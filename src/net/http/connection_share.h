#pragma once

#include <array>
#include <atomic>

#include "base/containers/vector.h"
#include "base/sync/critical_section.h"
#include "net/http/curl.h"
#include "net/sockets/socket.h"

// The connections and TLS sessions that a session's synchronous sends pass on to one another, so that the sends of a
// process to one host take one connection and one handshake. libcurl's shared connections are safe for one thread at
// a time only, so one send at a time borrows them, and a send on another thread meanwhile runs on connections of its
// own. The session owns it, and closes the connections when it ends; any thread may borrow it.
//
// It also keeps the sockets of every connection of the session's transfers, on either road, so that a kept connection
// can be judged when a send takes it up.
class KivFmwHttpConnectionShare {
 public:
  KivBasResult Initialize();

  // Has libcurl open and close the easy handle's sockets here, which outlives every connection.
  KivBasResult Track(const KivFmwCurlEasy& easy);
  // Shuts the connection between these two addresses, as libcurl writes them, when anything waits to be read on it:
  // bytes that no request has asked for, or its end, on the socket or already in the TLS layer of the easy handle's
  // connection. libcurl, which then finds it closed before its request has gone out, sends that request again on a new
  // one.
  void RefuseIfWaiting(const KivFmwCurlEasy& easy, const char* local_ip, long local_port, const char* peer_ip,
                       long peer_port);

  // Holds the share for one easy handle, from before it joins a multi handle until after it has left it.
  class Loan {
   public:
    Loan() = default;
    Loan(const Loan&) = delete;
    Loan& operator=(const Loan&) = delete;
    ~Loan() { End(); }

    // Lends nothing, and succeeds, while another send holds it.
    KivBasResult Begin(KivFmwHttpConnectionShare& share, const KivFmwCurlEasy& easy);
    void End();

   private:
    KivFmwHttpConnectionShare* share_ = nullptr;
    const KivFmwCurlEasy* easy_ = nullptr;
  };

 private:
  static void Lock(CURL* easy, curl_lock_data data, curl_lock_access access, void* self);
  static void Unlock(CURL* easy, curl_lock_data data, void* self);
  static curl_socket_t OnOpen(void* self, curlsocktype purpose, curl_sockaddr* address);
  static int OnClose(void* self, curl_socket_t socket);

  std::array<KivBasCriticalSection, CURL_LOCK_DATA_LAST> locks_;
  std::atomic<bool> lent_ = false;
  KivBasCriticalSection sockets_lock_;
  KivBasVector<KivFmwSocket> sockets_;
  KivFmwCurlShare share_;  // Last, so that the connections close while the locks and the sockets' records are there.
};
