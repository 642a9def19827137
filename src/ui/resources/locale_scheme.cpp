#include "ui/resources/locale_scheme.h"

#include <new>

#include "system/files/attributes.h"
#include "ui/resources/mime_type.h"

namespace {

constexpr KivBasStringView kPrefix = L"locale://";
constexpr int kStatusOk = 200;
constexpr int64_t kUnknownLength = -1;

class KivUiLocaleSchemeFactory final : public CefRefCounted<CefSchemeHandlerFactory> {
 public:
  CefRefPtr<CefResourceHandler> Create(const CefRefPtr<CefBrowser>&, const CefRefPtr<CefFrame>&, const CefString&,
                                       const CefRefPtr<CefRequest>&) override {
    return new (std::nothrow) KivUiLocaleSchemeHandler;
  }
};

}  // namespace

bool KivUiLocaleSchemeHandler::ProcessRequest(const CefRefPtr<CefRequest>& request,
                                              const CefRefPtr<CefCallback>& callback) {
  KivBasCsGuard guard(lock_);
  if (Failed(path_.Assign(KivBasStringView(request->GetURL()).Mid(kPrefix.Length())))) return false;
  if (!path_.View().IsAbsolutePath() || KivBasFileExists(path_) != BAS_OK) return false;
  reader_ = CefStreamReader::CreateForFile(path_);
  if (!reader_) return false;
  callback->Continue();
  return true;
}

void KivUiLocaleSchemeHandler::GetResponseHeaders(const CefRefPtr<CefResponse>& response, int64_t& length, CefString&) {
  KivBasCsGuard guard(lock_);
  KivBasString type;
  response->SetMimeType(Succeeded(KivUiMimeType(path_, type)) ? type.CStr() : L"text/plain");
  response->SetStatus(kStatusOk);
  length = kUnknownLength;
}

bool KivUiLocaleSchemeHandler::ReadResponse(void* data, int bytes_to_read, int& bytes_read,
                                            const CefRefPtr<CefCallback>&) {
  KivBasCsGuard guard(lock_);
  bytes_read = 0;
  if (reader_ && reader_->Eof()) reader_ = nullptr;
  if (!reader_) return false;
  bytes_read = static_cast<int>(reader_->Read(data, 1, bytes_to_read));
  return true;
}

bool KivUiRegisterLocaleScheme() {
  const CefRefPtr<CefSchemeHandlerFactory> factory = new (std::nothrow) KivUiLocaleSchemeFactory;
  return factory && CefRegisterSchemeHandlerFactory(kUiLocaleScheme, L"", factory);
}
