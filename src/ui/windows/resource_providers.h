#pragma once

#include "ui/windows/listener_list.h"
#include "ui/windows/resource_provider.h"

// The providers of one window, which it keeps alive. Any thread may ask; the first provider that can answers, and
// BAS_E_NOT_INITIALIZED means that none could.
class KivUiResourceProviders : public KivUiListenerList<KivUiResourceProvider> {
 public:
  KivBasResult GetResource(KivBasStringView url, KivBasStream& out, KivBasStringBuffer mime_type) {
    return ResultOf(AnyAccepts([&](auto& provider) { return provider.GetResource(url, out, mime_type); }));
  }
  KivBasResult GetIcon(uint32_t id, HICON& icon) {
    return ResultOf(AnyAccepts([&](auto& provider) { return provider.GetIcon(id, icon); }));
  }

 private:
  static KivBasResult ResultOf(bool served) { return served ? BAS_OK : BAS_E_NOT_INITIALIZED; }
};
