#pragma once

#include "base/streams/stream.h"
#include "ui/lng/lng.h"

// Replaces the tokens in pages and scripts, "$(@Name)" and "$(@Name)|%n%=3|", by their texts, which go in unescaped.
// Any thread may call it.
class KivUiLocalizingFilter : public KivBasRefObject {
 public:
  explicit KivUiLocalizingFilter(KivBasRefPtr<KivUiLng> module) : module_(std::move(module)) {}

  static bool IsText(KivBasStringView mime_type);

  // Both streams are UTF-8. Every line comes out ended by CR LF.
  KivBasResult Filter(KivBasStream& in, KivBasStream& out);
  KivBasResult Translate(KivBasString& line);

 private:
  KivBasRefPtr<KivUiLng> module_;
};
