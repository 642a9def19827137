#include "system/identity/variables.h"

#include "base/text/text_sink.h"
#include "system/process/environment.h"

KivBasResult KivBasGetEnvironmentVariable(KivBasStringView name, KivBasStringBuffer value) {
  KivBasString text;
  KIV_TRY(KivBasQueryEnvironmentVariableAlloc(name, text));
  return text.IsEmpty() ? BAS_E_NOT_FOUND : value.MoveFrom(text.AsStringBuffer());
}

KivBasResult KivBasGetEnvironmentVariableToSink(KivBasStringView name, KivBasTextSink& value) {
  KivBasString text;
  KIV_TRY(KivBasGetEnvironmentVariable(name, text));
  return value.Assign(text);
}

KivBasResult KivBasExpandEnvironmentStrings(KivBasStringView text, KivBasStringBuffer expanded) {
  KivBasString result;
  KIV_TRY(BasExpandEnvironment(text, result));
  return expanded.MoveFrom(result.AsStringBuffer());
}

KivBasResult KivBasExpandEnvironmentStringsToSink(KivBasStringView text, KivBasTextSink& expanded) {
  KivBasString result;
  KIV_TRY(BasExpandEnvironment(text, result));
  return expanded.Assign(result);
}
