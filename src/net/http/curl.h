#pragma once

#include "base/object/owner_ptr.h"
#include "net/http/results.h"
#include "net/sockets/winsock.h"

#include <curl/curl.h>

// Starts OpenSSL and then libcurl the first time, and repeats that answer to any thread afterwards.
KivBasResult KivFmwStartCurl();

template <auto kFree>
struct KivFmwCurlFree {
  void operator()(auto* object) const { kFree(object); }
};

// Owns one of libcurl's two kinds of handle, which are both pointers to void.
template <auto kFree>
class KivFmwCurlHandle {
 public:
  KivFmwCurlHandle() = default;
  KivFmwCurlHandle(const KivFmwCurlHandle&) = delete;
  KivFmwCurlHandle& operator=(const KivFmwCurlHandle&) = delete;
  ~KivFmwCurlHandle() {
    if (handle_) kFree(handle_);
  }

  void* Get() const { return handle_; }

 protected:
  KivBasResult CreateWith(void* (*create)()) {
    KIV_TRY(KivFmwStartCurl());
    if (handle_) return BAS_E_ALREADY_EXISTS;
    handle_ = create();
    return handle_ ? BAS_OK : BAS_E_OUTOFMEMORY;
  }

 private:
  void* handle_ = nullptr;
};

class KivFmwCurlEasy : public KivFmwCurlHandle<curl_easy_cleanup> {
 public:
  KivBasResult Create() { return CreateWith(curl_easy_init); }

  // The value must have the very type that libcurl documents for the option.
  KivBasResult SetOption(CURLoption option, auto value) const {
    return KivFmwHttpResultFromCurl(curl_easy_setopt(Get(), option, value));
  }
  KivBasResult GetInfo(CURLINFO info, auto& value) const {
    return KivFmwHttpResultFromCurl(curl_easy_getinfo(Get(), info, &value));
  }
};

// One thread at a time uses a multi handle and the easy handles that are added to it.
class KivFmwCurlMulti : public KivFmwCurlHandle<curl_multi_cleanup> {
 public:
  // libcurl's timers are driven at least this often, whatever it asks for.
  static constexpr uint32_t kLongestSliceMs = 2000;

  KivBasResult Create() { return CreateWith(curl_multi_init); }

  KivBasResult Add(CURL* easy) const { return KivFmwHttpResultFromCurlMulti(curl_multi_add_handle(Get(), easy)); }
  void Remove(CURL* easy) const { curl_multi_remove_handle(Get(), easy); }
  KivBasResult Perform() const;
  // The next transfer that has ended, or null.
  CURL* TakeFinished(KivBasResult& result) const;

  // Shortens a wait to what libcurl can afford.
  KivBasResult LimitSlice(uint32_t& slice_ms) const;
  KivBasResult GetSockets(KivFmwSelectSets& sockets) const;
};

// What several easy handles share of libcurl's caches. Each easy handle takes it before it is added to a multi handle.
class KivFmwCurlShare : public KivFmwCurlHandle<curl_share_cleanup> {
 public:
  KivBasResult Create() { return CreateWith(curl_share_init); }

  KivBasResult SetOption(CURLSHoption option, auto value) const {
    const CURLSHcode code = curl_share_setopt(Get(), option, value);
    if (code == CURLSHE_OK) return BAS_OK;
    return code == CURLSHE_NOMEM ? BAS_E_OUTOFMEMORY : BAS_E_NOT_SUPPORTED;
  }
};

using KivFmwCurlList = KivBasOwnerPtr<curl_slist, KivFmwCurlFree<curl_slist_free_all>>;
using KivFmwCurlMime = KivBasOwnerPtr<curl_mime, KivFmwCurlFree<curl_mime_free>>;
