#include "net/http/connection_share.h"

#include <openssl/ssl.h>

namespace {

using End = KivFmwSocketAddress::End;

bool Joins(SOCKET socket, const KivFmwSocketAddress& local, const KivFmwSocketAddress& peer) {
  KivFmwSocketAddress end;
  return Succeeded(KivFmwSocketAddress::OfSocket(socket, End::kLocal, end)) && end.IsSameEndpoint(local) &&
         Succeeded(KivFmwSocketAddress::OfSocket(socket, End::kPeer, end)) && end.IsSameEndpoint(peer);
}

// Data, a closed or reset end: all of them are readable at once.
bool HasWaitingInput(SOCKET socket) {
  KivFmwSelectSets sets;
  sets.Add(socket, KivFmwSocketEvents::kRead | KivFmwSocketEvents::kException);
  return Failed(sets.Select(0)) || sets.EventsOf(socket) != KivFmwSocketEvents::kNone;
}

// Bytes that the TLS layer has taken off the socket and not handed on: the record that ended the last reply held more.
bool HasUnreadTlsBytes(const KivFmwCurlEasy& easy) {
  curl_tlssessioninfo* tls = nullptr;
  if (Failed(easy.GetInfo(CURLINFO_TLS_SSL_PTR, tls)) || !tls || tls->backend != CURLSSLBACKEND_OPENSSL) return false;
  return tls->internals && SSL_has_pending(static_cast<const SSL*>(tls->internals)) == 1;
}

}  // namespace

KivBasResult KivFmwHttpConnectionShare::Initialize() {
  for (KivBasCriticalSection& lock : locks_) KIV_TRY(lock.Initialize());
  KIV_TRY(sockets_lock_.Initialize());
  KIV_TRY(share_.Create());
  KIV_TRY(share_.SetOption(CURLSHOPT_LOCKFUNC, &Lock));
  KIV_TRY(share_.SetOption(CURLSHOPT_UNLOCKFUNC, &Unlock));
  KIV_TRY(share_.SetOption(CURLSHOPT_USERDATA, this));
  for (const curl_lock_data data : {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_SSL_SESSION})
    KIV_TRY(share_.SetOption(CURLSHOPT_SHARE, data));
  return BAS_OK;
}

KivBasResult KivFmwHttpConnectionShare::Track(const KivFmwCurlEasy& easy) {
  KIV_TRY(easy.SetOption(CURLOPT_OPENSOCKETFUNCTION, &OnOpen));
  KIV_TRY(easy.SetOption(CURLOPT_OPENSOCKETDATA, this));
  KIV_TRY(easy.SetOption(CURLOPT_CLOSESOCKETFUNCTION, &OnClose));
  return easy.SetOption(CURLOPT_CLOSESOCKETDATA, this);
}

void KivFmwHttpConnectionShare::RefuseIfWaiting(const KivFmwCurlEasy& easy, const char* local_ip, long local_port,
                                                const char* peer_ip, long peer_port) {
  KivFmwSocketAddress local;
  KivFmwSocketAddress peer;
  // A connection that is not over IP has nothing to tell it by, and is left to libcurl's own check.
  if (Failed(KivFmwSocketAddress::FromText(local_ip, static_cast<uint16_t>(local_port), local)) ||
      Failed(KivFmwSocketAddress::FromText(peer_ip, static_cast<uint16_t>(peer_port), peer)))
    return;
  const KivBasCsGuard guard(sockets_lock_);
  for (const KivFmwSocket& kept : sockets_) {
    const SOCKET socket = kept.handle();
    if (!Joins(socket, local, peer)) continue;
    if (HasWaitingInput(socket) || HasUnreadTlsBytes(easy)) (void)shutdown(socket, SD_BOTH);
    return;
  }
}

curl_socket_t KivFmwHttpConnectionShare::OnOpen(void* self, curlsocktype /*purpose*/, curl_sockaddr* address) {
  auto& share = *static_cast<KivFmwHttpConnectionShare*>(self);
  KivFmwSocket opened(socket(address->family, address->socktype, address->protocol));
  const SOCKET handle = opened.handle();
  if (!opened.IsOpen()) return CURL_SOCKET_BAD;
  const KivBasCsGuard guard(share.sockets_lock_);
  // One that cannot be kept closes with its owner here.
  return Succeeded(share.sockets_.PushBack(std::move(opened))) ? handle : CURL_SOCKET_BAD;
}

int KivFmwHttpConnectionShare::OnClose(void* self, curl_socket_t socket) {
  auto& share = *static_cast<KivFmwHttpConnectionShare*>(self);
  KivFmwSocket closing;
  {
    const KivBasCsGuard guard(share.sockets_lock_);
    for (size_t i = 0; i < share.sockets_.Size(); ++i) {
      if (share.sockets_[i].handle() != socket) continue;
      closing = std::move(share.sockets_[i]);
      share.sockets_.Erase(i);
      break;
    }
  }
  // libcurl hands back only what it opened here, and means any other to be closed too.
  if (!closing.IsOpen()) closing = KivFmwSocket(socket);
  return Succeeded(closing.Close()) ? 0 : SOCKET_ERROR;
}

void KivFmwHttpConnectionShare::Lock(CURL* /*easy*/, curl_lock_data data, curl_lock_access /*access*/, void* self) {
  (void)static_cast<KivFmwHttpConnectionShare*>(self)->locks_[data].Enter();
}

void KivFmwHttpConnectionShare::Unlock(CURL* /*easy*/, curl_lock_data data, void* self) {
  (void)static_cast<KivFmwHttpConnectionShare*>(self)->locks_[data].Leave();
}

KivBasResult KivFmwHttpConnectionShare::Loan::Begin(KivFmwHttpConnectionShare& share, const KivFmwCurlEasy& easy) {
  if (share_ || share.lent_.exchange(true, std::memory_order_acquire)) return BAS_OK;
  share_ = &share;
  easy_ = &easy;
  return easy.SetOption(CURLOPT_SHARE, share.share_.Get());
}

void KivFmwHttpConnectionShare::Loan::End() {
  if (!share_) return;
  (void)easy_->SetOption(CURLOPT_SHARE, static_cast<CURLSH*>(nullptr));
  std::exchange(share_, nullptr)->lent_.store(false, std::memory_order_release);
}
