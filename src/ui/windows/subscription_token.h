#pragma once

#include "ui/windows/listener_list.h"

// Keeps an event source alive and a listener subscribed to it. The last release unsubscribes, which waits for a call
// that runs on the listener.
class KivUiSubscriptionToken : public KivBasRefObject {};

using KivUiSubscription = KivBasRefPtr<KivUiSubscriptionToken>;

// Hands out the token for a listener that the source has just added, or unsubscribes it again when memory runs out.
template <typename Source, typename Listener>
KivBasResult KivUiMakeToken(Source& source, KivBasResult (Source::*unsubscribe)(Listener&), Listener& listener,
                            KivUiSubscription& token) {
  using Unsubscribe = decltype(unsubscribe);
  class Token final : public KivUiSubscriptionToken {
   public:
    Token(Source& source, Unsubscribe unsubscribe, Listener& listener)
        : source_(KivBasShare(&source)), unsubscribe_(unsubscribe), listener_(listener) {}
    ~Token() override { (void)(*source_.*unsubscribe_)(listener_); }

   private:
    const KivBasRefPtr<Source> source_;
    const Unsubscribe unsubscribe_;
    Listener& listener_;
  };

  const KivBasResult result = token.Create<Token>(source, unsubscribe, listener);
  if (Failed(result)) (void)(source.*unsubscribe)(listener);
  return result;
}
