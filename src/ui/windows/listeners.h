#pragma once

// The interfaces through which a browser's events travel up to the setup. Each belongs to whoever implements it and
// must outlive its subscription. Messages come on pool threads, resource requests on the browser's IO thread, and the
// rest, unless it says otherwise, on the window thread.

#include "ui/windows/resource_provider.h"

// What a host window hears from its browser's client.
class KivUiCefHandlerListener {
 public:
  // A message whose arguments the page's side refused has an empty argument and the reason in `refusal`, which is
  // BAS_OK otherwise.
  virtual KivBasResult OnMessage(KivBasStringView name, KivBasStringView argument, KivBasResult refusal) = 0;
  virtual KivBasResult GetResource(KivBasStringView url, KivBasStream& out, KivBasStringBuffer mime_type) = 0;

  // These three come on the browser's UI thread.
  virtual KivBasResult OnPopupCreated(HWND popup) = 0;
  virtual void OnBrowserCreated() = 0;
  // The main browser has died, or could not load its start page.
  virtual void OnBrowserFailed() = 0;

 protected:
  ~KivUiCefHandlerListener() = default;
};

// What a host window tells its subscribers.
class KivUiWindowEventSink {
 public:
  virtual KivBasResult OnMessage(KivBasStringView window, KivBasStringView name, KivBasStringView argument,
                                 KivBasResult refusal) = 0;
  virtual KivBasResult GetResource(KivBasStringView window, KivBasStringView url, KivBasStream& out,
                                   KivBasStringBuffer mime_type) = 0;
  virtual KivBasResult OnClosed(KivBasStringView window) = 0;
  virtual KivBasResult GetIcon(KivBasStringView window, uint32_t id, HICON& icon) = 0;

 protected:
  ~KivUiWindowEventSink() = default;
};

class KivUiWindowClosedListener {
 public:
  virtual KivBasResult OnWindowClosed(KivBasStringView window) = 0;

 protected:
  ~KivUiWindowClosedListener() = default;
};

class KivUiWindowMessageListener {
 public:
  virtual KivBasResult OnWindowMessage(KivBasStringView window, KivBasStringView name, KivBasStringView argument,
                                       KivBasResult refusal) = 0;

 protected:
  ~KivUiWindowMessageListener() = default;
};
