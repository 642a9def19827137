#include "ui/windows/objects/posting_object.h"

#include "ipc/results.h"
#include "ui/windows/window_thread.h"

KivUiPostingObject::~KivUiPostingObject() {
  if (factory_) factory_->RemovePostingObject(*this);
}

KivBasResult KivUiPostingObject::Init(KivUiFactory& factory) {
  KIV_TRY(lock_.Initialize());
  factory_ = KivBasShare(&factory);
  return BAS_OK;
}

KivBasResult KivUiPostingObject::PostWakeUp() const {
  KIV_TRY(IsReady());
  if (const HWND dispatcher = KivUiDispatcherWindow()) PostMessageW(dispatcher, kUiWakeUp, 0, 0);
  return BAS_OK;
}

KivBasResult KivUiPostingObject::AddListener(KivUiPostingListener& listener, KivUiSubscription& token) {
  KIV_TRY(IsReady());
  const KivBasCsGuard guard(lock_);
  if (listeners_.Contains(&listener)) return FMW_E_ALREADY_REGISTERED;
  KIV_TRY(listeners_.PushBack(&listener));
  return KivUiMakeToken(*this, &KivUiPostingObject::RemoveListener, listener, token);
}

KivBasResult KivUiPostingObject::RemoveListener(KivUiPostingListener& listener) {
  KIV_TRY(IsReady());
  const KivBasCsGuard guard(lock_);
  listeners_.EraseIf([&](const KivUiPostingListener* other) { return other == &listener; });
  return BAS_OK;
}

void KivUiPostingObject::Notify(uint32_t value) {
  const KivBasCsGuard guard(lock_);
  for (size_t i = 0; i < listeners_.Size();) {
    KivUiPostingListener* const listener = listeners_[i];
    listener->OnPostedValue(value);
    // A listener that has removed itself has left its place to the next one.
    if (i < listeners_.Size() && listeners_[i] == listener) ++i;
  }
}
