#include "ui/windows/objects/keyed_object.h"

KivUiKeyedObject::~KivUiKeyedObject() {
  partner_subscription_.Reset();
  (void)Send(kUiKeyedDestroy, {});
}

KivBasResult KivUiKeyedObject::Init(uint32_t key) {
  KIV_TRY(listeners_.Init());
  KIV_TRY(providers_.Init());
  key_ = key;
  Request request;
  KIV_TRY(request.Create(key, Numbers{}));
  KIV_TRY(KivUiSendToWindowThread(kUiKeyedCreate, request));
  partner_ = std::move(request->partner);
  KIV_TRY(CheckReady());
  return partner_->Subscribe(*this, partner_subscription_);
}

KivBasResult KivUiKeyedObject::AddResourceProvider(KivUiResourceProvider& provider) {
  KIV_TRY(CheckReady());
  return providers_.AddCounted(provider);
}

KivBasResult KivUiKeyedObject::SendValues(Numbers numbers, const KivUiValueCollection& values) {
  Request request;
  KIV_TRY(MakeRequest(numbers, request));
  for (size_t i = 0; i < values.Count(); ++i) {
    if (const uint32_t* value = nullptr; Succeeded(values.GetAt(i, value))) KIV_TRY(request->values.PushBack(*value));
  }
  return KivUiSendToWindowThread(kUiKeyedValues, request);
}

KivBasResult KivUiKeyedObject::SendValue(int32_t a, int32_t b, uint32_t value) {
  constexpr Numbers kForOneValue{.c = 100, .d = -1};
  KivBasUInt32Vector values;
  KIV_TRY(values.PushBack(value));
  return SendValues({a, b, kForOneValue.c, kForOneValue.d, kForOneValue.e}, KivUiValueListView(values));
}

KivBasResult KivUiKeyedObject::Query(uint32_t& value) {
  Request request;
  KIV_TRY(MakeRequest({}, request));
  KIV_TRY(KivUiSendToWindowThread(kUiKeyedQuery, request));
  value = request->answer;
  return BAS_OK;
}

KivBasResult KivUiKeyedObject::GetPartnerState(uint8_t& state) {
  KIV_TRY(CheckReady());
  state = partner_->GetState();
  return BAS_OK;
}

KivBasResult KivUiKeyedObject::Subscribe(KivUiKeyedListener& listener, KivUiSubscription& token) {
  KIV_TRY(CheckReady());
  KIV_TRY(listeners_.Add(listener));
  return KivUiMakeToken(*this, &KivUiKeyedObject::Unsubscribe, listener, token);
}

void KivUiKeyedObject::OnNotify(KivUiKeyedEvent event, uint32_t value) {
  listeners_.ForEach([=](auto& listener) { listener.OnKeyed(event, value); });
}

void KivUiKeyedObject::OnNotifyText(uint32_t value, KivBasStringView text) {
  listeners_.ForEach([=](auto& listener) { listener.OnKeyedText(value, text); });
}

KivBasResult KivUiKeyedObject::MakeRequest(Numbers numbers, Request& request) const {
  KIV_TRY(CheckReady());
  return request.Create(key_, numbers);
}

KivBasResult KivUiKeyedObject::Send(KivUiMessage message, Numbers numbers) const {
  Request request;
  KIV_TRY(MakeRequest(numbers, request));
  return KivUiSendToWindowThread(message, request);
}
