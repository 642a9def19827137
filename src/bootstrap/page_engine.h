#pragma once

#include "api/engine.h"
#include "base/sync/critical_section.h"

// What the page's interface is handed in place of the engine: it passes every call on, and keeps the code of the last
// setting or command of the page that the engine refused, so that a run whose page gave up ends with that code and
// not with success. Inquiries count for nothing, since a page may do without their answer. Any thread may call it.
class KivSetupPageEngine final : public KivSetupEngine {
 public:
  explicit KivSetupPageEngine(KivBasRefPtr<KivSetupEngine> engine) : engine_(std::move(engine)) {}

  KivBasResult GetInfo(KivBasStringView name, KivBasStringView product, KivBasStringBuffer json) override;
  KivBasResult SetParam(KivBasStringView name, KivBasStringView json, KivBasStringView product) override;
  KivBasResult RunCommand(KivBasStringView name, KivBasStringView json, KivBasStringView product) override;
  KivBasResult Subscribe(KivSetupEventSink& sink, KivSetupSubscription& token) override;
  KivBasResult Initialize() override;
  KivBasResult Unsubscribe(KivBasRefObject* token) override;

  // BAS_OK where the engine took every request since the last call of Forget.
  KivBasResult refusal() const;
  void ForgetRefusal();

 private:
  KivBasResult Note(KivBasResult result);

  const KivBasRefPtr<KivSetupEngine> engine_;
  mutable KivBasCriticalSection lock_;
  KivBasResult refusal_ = BAS_OK;
};
