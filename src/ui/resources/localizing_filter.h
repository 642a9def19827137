#pragma once

#include "base/streams/stream.h"
#include "ui/lng/lng.h"

// Replaces the tokens in pages and scripts, "$(@Name)" and "$(@Name)|%n%=3|", by their texts, which go in unescaped.
// Any thread may call it.
class KivUiLocalizingFilter : public KivBasRefObject {
 public:
  explicit KivUiLocalizingFilter(KivBasRefPtr<KivUiLng> module) : module_(std::move(module)) {}

  static bool IsText(KivBasStringView mime_type);

  // Both streams are UTF-8. Every line comes out ended by CR LF. A text may be far longer than its token, so what would
  // come out to more than `limit` bytes fails with BAS_E_STREAM_TOO_LARGE.
  KivBasResult Filter(KivBasStream& in, KivBasStream& out, uint64_t limit);
  KivBasResult Translate(KivBasString& line, uint64_t limit);

 private:
  KivBasRefPtr<KivUiLng> module_;
};
