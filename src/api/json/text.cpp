#include "api/json/text.h"

#include "base/format/number_parser.h"
#include "base/json/json_writer.h"

KivBasResult SetupJsonToText(const KivBasVariant& value, KivBasStringBuffer json) {
  KivBasString text;
  KIV_TRY(KivBasJsonWriteValue(value, text));
  return json.MoveFrom(text.AsStringBuffer());
}

double SetupJsonGetNumber(const KivBasVariant& number) {
  double value = 0;
  (void)KivBasParseDouble(number.Text(), value);
  return value;
}
