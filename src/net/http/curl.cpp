#include "net/http/curl.h"

#include <algorithm>

#include "formats/trust/openssl_library.h"

// libcurl is never stopped: that would stop Winsock, which a library must not do while it is being unloaded.
KivBasResult KivFmwStartCurl() {
  static const KivFmwOpenSslLibrary openssl;
  static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
  return code == CURLE_OK ? BAS_OK : BAS_E_OUTOFMEMORY;
}

KivBasResult KivFmwCurlMulti::Perform() const {
  int running = 0;
  return KivFmwHttpResultFromCurlMulti(curl_multi_perform(Get(), &running));
}

CURL* KivFmwCurlMulti::TakeFinished(KivBasResult& result) const {
  int left = 0;
  while (const CURLMsg* message = curl_multi_info_read(Get(), &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    result = KivFmwHttpResultFromCurl(message->data.result);
    return message->easy_handle;
  }
  return nullptr;
}

KivBasResult KivFmwCurlMulti::LimitSlice(uint32_t& slice_ms) const {
  long wanted_ms = -1;
  KIV_TRY(KivFmwHttpResultFromCurlMulti(curl_multi_timeout(Get(), &wanted_ms)));
  slice_ms = std::min(slice_ms, kLongestSliceMs);
  if (wanted_ms >= 0) slice_ms = std::min<uint32_t>(slice_ms, wanted_ms);
  return BAS_OK;
}

KivBasResult KivFmwCurlMulti::GetSockets(KivFmwSelectSets& sockets) const {
  int highest = 0;
  return KivFmwHttpResultFromCurlMulti(
      curl_multi_fdset(Get(), &sockets.read, &sockets.write, &sockets.exception, &highest));
}
