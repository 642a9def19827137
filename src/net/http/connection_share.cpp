#include "net/http/connection_share.h"

KivBasResult KivFmwHttpConnectionShare::Initialize() {
  for (KivBasCriticalSection& lock : locks_) KIV_TRY(lock.Initialize());
  KIV_TRY(share_.Create());
  KIV_TRY(share_.SetOption(CURLSHOPT_LOCKFUNC, &Lock));
  KIV_TRY(share_.SetOption(CURLSHOPT_UNLOCKFUNC, &Unlock));
  KIV_TRY(share_.SetOption(CURLSHOPT_USERDATA, this));
  for (const curl_lock_data data : {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_SSL_SESSION, CURL_LOCK_DATA_DNS})
    KIV_TRY(share_.SetOption(CURLSHOPT_SHARE, data));
  return BAS_OK;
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
