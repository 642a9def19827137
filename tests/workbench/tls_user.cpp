// A DLL that starts, uses and finishes OpenSSL and libcurl the way the engine does.

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <openssl/ssl.h>

extern "C" bool UseLibraries() {
  if (!OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT | OPENSSL_INIT_NO_LOAD_CONFIG, nullptr)) return false;
  if (curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK) return false;

  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  CURL* transfer = curl_easy_init();
  curl_easy_setopt(transfer, CURLOPT_URL, "https://127.0.0.1:1/");
  const bool worked = context && curl_easy_perform(transfer) == CURLE_COULDNT_CONNECT;

  curl_easy_cleanup(transfer);
  SSL_CTX_free(context);
  curl_global_cleanup();
  OPENSSL_cleanup();
  return worked;
}
