#pragma once

#include <cstdint>

#include "cef/base.h"
#include "cef/browser.h"
#include "cef/string.h"

class CefRequest : public virtual CefBase {
 public:
  // The whole URL with its query, but without the fragment.
  virtual CefString GetURL() = 0;
};

class CefResponse : public virtual CefBase {
 public:
  // 200 unless it is set.
  virtual void SetStatus(int status) = 0;
  // HTML, scripts and style sheets are declared to be UTF-8. With no type the browser guesses one.
  virtual void SetMimeType(const CefString& mime_type) = 0;
};

// Lets a request go on. Any thread, also from inside ProcessRequest; only the first call counts.
class CefCallback : public virtual CefBase {
 public:
  virtual void Continue() = 0;
  virtual void Cancel() = 0;
};

// Answers one request. All operations are called on the IO thread, in the order in which they stand here.
class CefResourceHandler : public virtual CefBase {
 public:
  // False fails the request. After true it waits for the callback.
  virtual bool ProcessRequest(const CefRefPtr<CefRequest>& request, const CefRefPtr<CefCallback>& callback) = 0;

  // `length` is -1 (unknown) unless it is set; a body that then ends early fails the request. A redirect URL that is
  // set replaces the body.
  virtual void GetResponseHeaders(const CefRefPtr<CefResponse>& response, int64_t& length, CefString& redirect_url) = 0;

  // Called until it answers false. The bytes must be ready: true with none read, like the callback's Cancel, fails the
  // request.
  virtual bool ReadResponse(void* data, int bytes_to_read, int& bytes_read, const CefRefPtr<CefCallback>& callback) = 0;

  // The request was given up while it waited for the callback.
  virtual void Cancel() {}
};

// Bytes to read. One thread at a time; needs no CefInitialize.
class CefStreamReader : public virtual CefBase {
 public:
  // Null when the file cannot be opened.
  static CefRefPtr<CefStreamReader> CreateForFile(const CefString& path);

  // The number of items read.
  virtual size_t Read(void* data, size_t size, size_t count) = 0;
  // `whence` as for fseek; 0 on success.
  virtual int Seek(int64_t offset, int whence) = 0;
  virtual int64_t Tell() = 0;
  // Not 0 as soon as the position is the end, even before a read has come up short.
  virtual int Eof() = 0;
};

// Answers with status 200, the MIME type and the reader's bytes from its current position.
class CefStreamResourceHandler final : public CefRefCounted<CefResourceHandler> {
 public:
  CefStreamResourceHandler(CefString mime_type, CefRefPtr<CefStreamReader> reader)
      : mime_type_(std::move(mime_type)), reader_(std::move(reader)) {}

  bool ProcessRequest(const CefRefPtr<CefRequest>&, const CefRefPtr<CefCallback>& callback) override {
    if (!reader_) return false;
    callback->Continue();
    return true;
  }

  void GetResponseHeaders(const CefRefPtr<CefResponse>& response, int64_t&, CefString&) override {
    response->SetMimeType(mime_type_);
  }

  bool ReadResponse(void* data, int bytes_to_read, int& bytes_read, const CefRefPtr<CefCallback>&) override {
    bytes_read = static_cast<int>(reader_->Read(data, 1, static_cast<size_t>(bytes_to_read)));
    return bytes_read > 0 || !reader_->Eof();
  }

 private:
  CefString mime_type_;
  CefRefPtr<CefStreamReader> reader_;
};

class CefSchemeHandlerFactory : public virtual CefBase {
 public:
  // IO thread. The request's URL is the text that the page wrote, with nothing escaped. Null fails the request.
  virtual CefRefPtr<CefResourceHandler> Create(const CefRefPtr<CefBrowser>& browser, const CefRefPtr<CefFrame>& frame,
                                               const CefString& scheme, const CefRefPtr<CefRequest>& request) = 0;
};

// Serves a scheme that CefApp::OnRegisterCustomSchemes declared, in place of an earlier factory, until CefShutdown.
// False when the DLL is not running, or for a `domain` that is not empty: these schemes have no hosts. Any thread.
extern "C" bool CefRegisterSchemeHandlerFactory(const CefString& scheme, const CefString& domain,
                                                const CefRefPtr<CefSchemeHandlerFactory>& factory);

// Lets scripts of the source origin read what servers of the target protocol and domain answer. An empty domain with
// `allow_subdomains` means every host. False when the DLL is not running or the source is no origin. Any thread.
extern "C" bool CefAddCrossOriginWhitelistEntry(const CefString& source_origin, const CefString& target_protocol,
                                                const CefString& target_domain, bool allow_subdomains);

extern "C" CefStreamReader* LibCefNewFileReader(const CefString& path);

inline CefRefPtr<CefStreamReader> CefStreamReader::CreateForFile(const CefString& path) {
  return LibCefNewFileReader(path);
}
