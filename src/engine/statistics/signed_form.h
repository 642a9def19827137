#pragma once

#include <initializer_list>

#include "net/http/query.h"

// A form whose last field, "z", shows the statistics host that it comes from the setup: the SHA-1 digest of the fields
// before it and of a text that both know. For one thread at a time.
class KivSetupSignedForm {
 public:
  enum Style { kSignEncodedFields, kSignRawFields };
  struct Field {
    KivBasStringView name;
    KivBasStringView value;
  };

  KivSetupSignedForm(KivNamedLogger logger, Style style) : query_(logger), style_(style) {}

  KivBasResult Add(std::initializer_list<Field> fields);
  KivBasResult Sign();

  KivSetupHttpQuery& query() { return query_; }

 private:
  KivBasResult AppendSigned(Field field);

  KivSetupHttpQuery query_;
  const Style style_;
  KivBasByteVector signed_bytes_;
};
