#pragma once

#include "base/object/ref_ptr.h"
#include "base/text/string_view.h"

class KivBasVariant;

// Reads a UTF-8 file that holds one JSON object. On failure the value is left as it was.
KivBasResult KivBasJsonParseFile(KivBasStringView path, KivBasVariant& value);

// KivBasJsonParseFile as a service object. It has no state, so any thread may call it.
class KivBasJsonParser : public KivBasRefObject {
 public:
  static KivBasResult Create(KivBasRefPtr<KivBasJsonParser>& parser);

  virtual KivBasResult ParseFile(KivBasStringView path, KivBasVariant& value);
};
