#include "ui/setup/work.h"

#include "base/json/json_reader.h"
#include "base/json/json_writer.h"
#include "base/text/text_compare.h"
#include "log/trace_failure.h"
#include "settings.h"
#include "ui/lng/lng_bridge.h"
#include "ui/lng/results.h"

namespace {

constexpr KivBasStringView kMainWindowName = L"SetupMainWnd";
constexpr KivBasStringView kStartPage = L"setup_index.html";
constexpr KivBasStringView kEventCallback = L"Setup.OnEvent";
constexpr POINT kDefaultPosition{100, 100};
constexpr SIZE kDefaultSize{754, 520};

}  // namespace

KivUiSetupWork::~KivUiSetupWork() {
  // Each of these waits for the calls that are under way, which still use the window and the engine.
  engine_subscription_.Reset();
  message_subscription_.Reset();
  closed_subscription_.Reset();
}

KivBasResult KivUiSetupWork::Start(KivUiFactory& services) {
  KIV_TRY_TRACED(logger_, KivUiLng::Create(translations_));
  KIV_TRY_TRACED(logger_, OpenPackage());
  KIV_TRY_TRACED(logger_, OpenMainWindow(services));
  KIV_TRY_TRACED(logger_, engine_->Subscribe(*this, engine_subscription_));
  return BAS_OK;
}

KivBasResult KivUiSetupWork::OnWindowClosed(KivBasStringView) {
  const KivBasCsGuard guard(window_lock_);
  main_window_.Reset();
  return BAS_OK;
}

// A request to the engine that was refused has no token to answer under, and goes unanswered as any unreadable one.
KivBasResult KivUiSetupWork::OnWindowMessage(KivBasStringView, KivBasStringView name, KivBasStringView json,
                                             KivBasResult refusal) {
  if (KivUiLngBridge::IsLngMessage(name)) return AnswerTranslation(name, json, refusal);
  KIV_TRY_TRACED(logger_, refusal, name);
  return AnswerEngineRequest(name, json);
}

KivBasResult KivUiSetupWork::OnEvent(KivBasStringView source, KivBasStringView name, KivBasStringView json) {
  return SendSetupEvent(source, name, json, L"", BAS_OK);
}

KivBasResult KivUiSetupWork::OpenPackage() {
  KIV_TRY(package_.Create());
  KIV_TRY(package_->Open(translations_));
  KivBasString pattern;
  KIV_TRY(pattern.Concat(L'*', kLngPackageExtension));
  // A page without translations shows its tokens.
  KIV_TRACE_IF_FAILED(logger_, kError, translations_->LoadPackages(package_->language_folder(), pattern));
  return BAS_OK;
}

KivBasResult KivUiSetupWork::OpenMainWindow(KivUiFactory& services) {
  KIV_TRY(KivUiGetObject(services, kUiWindowFactoryId, window_factory_));
  KIV_TRY(window_factory_->CreateWindow(kMainWindowName, *package_, main_window_));
  KIV_TRY(main_window_->SubscribeClosed(*this, closed_subscription_));
  KIV_TRY(main_window_->SubscribeMessages(*this, message_subscription_));
  KivBasString url;
  KIV_TRY(url.Concat(kSettingPageOrigin, kStartPage));
  return main_window_->Apply({kDefaultPosition.x, kDefaultPosition.y, kDefaultSize.cx, kDefaultSize.cy, url, {}});
}

KivBasResult KivUiSetupWork::AnswerTranslation(KivBasStringView name, KivBasStringView json, KivBasResult refusal) {
  KivBasString reply_name, reply;
  const KivBasResult answered = Failed(refusal)
                                    ? KivUiLngBridge::Refuse(name, refusal, reply_name, reply)
                                    : KivUiLngBridge::HandleMessage(name, json, reply_name, reply, translations_.Get());
  // A page may ask for texts that a language leaves out, such as a product's title, and show its own in their place.
  if (answered == LNG_E_NOT_FOUND) {
    KIV_TRACE_DEBUG(logger_, answered, name);
  } else {
    KIV_TRACE_IF_FAILED(logger_, kError, answered, name);
  }
  if (!reply_name.IsEmpty() && !reply.IsEmpty()) SendToPage(reply_name, reply);
  return BAS_OK;
}

KivBasResult KivUiSetupWork::AnswerEngineRequest(KivBasStringView name, KivBasStringView json) {
  // The request goes before the engine is called, which may hold the call long: only the texts of its members stay.
  KivBasString product, action, data, token;
  {
    KivBasVariant request;
    KIV_TRY(KivBasJsonParseObject(json, request));
    KIV_TRY(product.Assign(request[L"productid"].Text()));
    KIV_TRY(action.Assign(request[L"action"].Text()));
    KIV_TRY(data.Assign(request[L"data"].Text()));
    KIV_TRY(token.Assign(request[L"token"].Text()));
  }

  KivBasResult result = BAS_OK;
  if (KivBasEqualsNoCase(name, L"SetupApi.Run")) {
    result = engine_->RunCommand(action, data, product);
  } else if (KivBasEqualsNoCase(name, L"SetupApi.Get")) {
    result = engine_->GetInfo(action, product, data);
  } else if (KivBasEqualsNoCase(name, L"SetupApi.Set")) {
    result = engine_->SetParam(action, data, product);
  } else {
    return BAS_OK;
  }
  return SendSetupEvent(product, action, data, token, result);
}

KivBasResult KivUiSetupWork::SendSetupEvent(KivBasStringView product, KivBasStringView action, KivBasStringView json,
                                            KivBasStringView token, KivBasResult result) {
  KivBasVariantObject event;
  KIV_TRY(event.SetMember(L"product", product));
  KIV_TRY(event.SetMember(L"action", action));
  KIV_TRY(event.SetMember(L"json", json));
  KIV_TRY(event.SetMember(L"exitCode", result));
  KivBasString text;
  KIV_TRY(KivBasJsonWriteObject(event, text));
  SendToPage(token.IsEmpty() ? kEventCallback : token, text);
  return BAS_OK;
}

// Sending only queues, so the lock is held throughout, and the window is never released on a foreign thread.
void KivUiSetupWork::SendToPage(KivBasStringView name, KivBasStringView json) {
  const KivBasCsGuard guard(window_lock_);
  if (main_window_) (void)main_window_->SendToPage(name, json);
}
