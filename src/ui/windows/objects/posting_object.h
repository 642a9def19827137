#pragma once

#include "ui/windows/factory.h"

class KivUiPostingListener {
 public:
  // Runs under the locks of the factory and of the posting object.
  virtual void OnPostedValue(uint32_t value) = 0;

 protected:
  ~KivUiPostingListener() = default;
};

// Wakes the window thread, and passes the factory's broadcasts on to its listeners. Any thread may call it.
class KivUiPostingObject final : public KivBasRefObject {
 public:
  ~KivUiPostingObject() override;

  KivBasResult Init(KivUiFactory& factory);
  KivBasResult IsReady() const { return factory_ ? BAS_OK : BAS_E_NOT_INITIALIZED; }

  KivBasResult PostWakeUp() const;
  KivBasResult AddListener(KivUiPostingListener& listener, KivUiSubscription& token);
  KivBasResult RemoveListener(KivUiPostingListener& listener);
  void Notify(uint32_t value);

 private:
  KivBasRefPtr<KivUiFactory> factory_;
  KivBasCriticalSection lock_;
  KivBasPtrVector<KivUiPostingListener> listeners_;
};
