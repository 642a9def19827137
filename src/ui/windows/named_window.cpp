#include "ui/windows/named_window.h"

namespace {

using Request = KivBasRefPtr<KivUiNamedWindowRequest>;

KivBasResult MakeRequest(KivBasStringView name, Request& request) {
  KIV_TRY(request.Create());
  return request->name.Assign(name);
}

}  // namespace

KivBasResult KivUiCreateNamedWindow(KivBasStringView name, KivBasRefPtr<KivUiBrowserWindow>& window) {
  Request request;
  KIV_TRY(MakeRequest(name, request));
  KIV_TRY(KivUiSendToWindowThread(kUiCreateNamedWindow, request));
  window = std::move(request->window);
  return BAS_OK;
}

KivBasResult KivUiOpenNamedWindow(KivBasStringView name, const KivUiWindowSettings& settings) {
  Request request;
  KIV_TRY(MakeRequest(name, request));
  request->settings = settings;
  return KivUiSendToWindowThread(kUiOpenNamedWindow, request);
}

KivBasResult KivUiSendAboutWindow(KivUiMessage message, KivBasStringView name, KivUiDelivery delivery) {
  Request request;
  KIV_TRY(MakeRequest(name, request));
  return KivUiSendToWindowThread(message, request, delivery);
}
