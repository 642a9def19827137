#pragma once

#include "base/sync/critical_section.h"
#include "base/text/string.h"
#include "cef/resource.h"

inline constexpr wchar_t kUiLocaleScheme[] = L"locale";

// Answers one request for "locale://" and an absolute path with that file of the local disk. The browser owns it and
// calls it on its IO thread.
class KivUiLocaleSchemeHandler final : public CefRefCounted<CefResourceHandler> {
 public:
  bool ProcessRequest(const CefRefPtr<CefRequest>& request, const CefRefPtr<CefCallback>& callback) override;
  void GetResponseHeaders(const CefRefPtr<CefResponse>& response, int64_t& length, CefString& redirect_url) override;
  bool ReadResponse(void* data, int bytes_to_read, int& bytes_read, const CefRefPtr<CefCallback>& callback) override;

 private:
  KivBasCriticalSection lock_;
  KivBasString path_;
  CefRefPtr<CefStreamReader> reader_;
};

bool KivUiRegisterLocaleScheme();
