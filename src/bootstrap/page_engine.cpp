#include "bootstrap/page_engine.h"

KivBasResult KivSetupPageEngine::GetInfo(KivBasStringView name, KivBasStringView product, KivBasStringBuffer json) {
  return engine_->GetInfo(name, product, json);
}

KivBasResult KivSetupPageEngine::SetParam(KivBasStringView name, KivBasStringView json, KivBasStringView product) {
  return Note(engine_->SetParam(name, json, product));
}

KivBasResult KivSetupPageEngine::RunCommand(KivBasStringView name, KivBasStringView json, KivBasStringView product) {
  return Note(engine_->RunCommand(name, json, product));
}

KivBasResult KivSetupPageEngine::Subscribe(KivSetupEventSink& sink, KivSetupSubscription& token) {
  return engine_->Subscribe(sink, token);
}

KivBasResult KivSetupPageEngine::Initialize() { return engine_->Initialize(); }

KivBasResult KivSetupPageEngine::Unsubscribe(KivBasRefObject* token) { return engine_->Unsubscribe(token); }

KivBasResult KivSetupPageEngine::refusal() const {
  const KivBasCsGuard guard(lock_);
  return refusal_;
}

void KivSetupPageEngine::ForgetRefusal() {
  const KivBasCsGuard guard(lock_);
  refusal_ = BAS_OK;
}

KivBasResult KivSetupPageEngine::Note(KivBasResult result) {
  if (Failed(result)) {
    const KivBasCsGuard guard(lock_);
    refusal_ = result;
  }
  return result;
}
