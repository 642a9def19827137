#pragma once

#include "ui/windows/objects/value_list_view.h"
#include "ui/windows/resource_providers.h"
#include "ui/windows/subscription_token.h"
#include "ui/windows/window_thread.h"

// What a partner can report besides a text. The meanings, like those of the numbers sent to it, are the partner's.
enum class KivUiKeyedEvent { k1, k2, k3, k4, k5, k6 };

class KivUiKeyedListener {
 public:
  virtual void OnKeyed(KivUiKeyedEvent event, uint32_t value) = 0;
  virtual void OnKeyedText(uint32_t value, KivBasStringView text) = 0;

 protected:
  ~KivUiKeyedListener() = default;
};

// How a partner calls its keyed object.
class KivUiKeyedSink {
 public:
  virtual KivBasResult GetIcon(uint32_t id, HICON& icon) = 0;
  virtual void OnNotify(KivUiKeyedEvent event, uint32_t value) = 0;
  virtual void OnNotifyText(uint32_t value, KivBasStringView text) = 0;

 protected:
  ~KivUiKeyedSink() = default;
};

// A keyed object's other half, on the window thread. The setup's dispatcher makes none.
class KivUiKeyedPartner : public KivBasRefObject {
 public:
  virtual KivBasResult Subscribe(KivUiKeyedSink& sink, KivUiSubscription& token) = 0;
  virtual uint8_t GetState() = 0;
};

// What the kUiKeyed messages carry.
struct KivUiKeyedRequest final : KivBasRefObject {
  struct Numbers {
    int32_t a = 0, b = 0, c = 0, d = 0, e = 0;
  };

  KivUiKeyedRequest(uint32_t key, Numbers numbers) : key(key), numbers(numbers) {}

  const uint32_t key;
  const Numbers numbers;
  KivBasUInt32Vector values;                // For kUiKeyedValues.
  KivBasRefPtr<KivUiKeyedPartner> partner;  // The answer to kUiKeyedCreate.
  uint32_t answer = 0;                      // To kUiKeyedQuery.
};

// Speaks to the partner of one key from any thread, and passes its reports on. The handles of that key share it.
class KivUiKeyedObject final : public KivBasRefObject, private KivUiKeyedSink {
 public:
  using Numbers = KivUiKeyedRequest::Numbers;

  ~KivUiKeyedObject() override;

  // Once, before the object is shared. Until it has succeeded the rest gives BAS_E_NOT_INITIALIZED.
  KivBasResult Init(uint32_t key);
  KivBasResult AddResourceProvider(KivUiResourceProvider& provider);
  uint32_t GetKey() const { return key_; }

  KivBasResult SendValues(Numbers numbers, const KivUiValueCollection& values);
  KivBasResult SendValue(int32_t a, int32_t b, uint32_t value);
  KivBasResult SendIntA(int32_t a) { return Send(kUiKeyedIntA, {a}); }
  KivBasResult SendIntB(int32_t a) { return Send(kUiKeyedIntB, {a}); }
  KivBasResult SendIntC(int32_t a) { return Send(kUiKeyedIntC, {a}); }
  KivBasResult SendPair(int32_t a, int32_t b) { return Send(kUiKeyedPair, {a, b}); }
  KivBasResult Query(uint32_t& value);
  KivBasResult GetPartnerState(uint8_t& state);
  KivBasResult Subscribe(KivUiKeyedListener& listener, KivUiSubscription& token);

 private:
  using Request = KivBasRefPtr<KivUiKeyedRequest>;

  KivBasResult GetIcon(uint32_t id, HICON& icon) override { return providers_.GetIcon(id, icon); }
  void OnNotify(KivUiKeyedEvent event, uint32_t value) override;
  void OnNotifyText(uint32_t value, KivBasStringView text) override;

  KivBasResult CheckReady() const { return partner_ ? BAS_OK : BAS_E_NOT_INITIALIZED; }
  KivBasResult MakeRequest(Numbers numbers, Request& request) const;
  KivBasResult Send(KivUiMessage message, Numbers numbers) const;
  KivBasResult Unsubscribe(KivUiKeyedListener& listener) { return listeners_.Remove(listener); }

  uint32_t key_ = 0;
  KivUiListenerList<KivUiKeyedListener> listeners_;
  KivUiResourceProviders providers_;
  KivBasRefPtr<KivUiKeyedPartner> partner_;
  KivUiSubscription partner_subscription_;
};
