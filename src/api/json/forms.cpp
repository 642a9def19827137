#include "api/json/forms.h"

#include <algorithm>

#include "api/json/text.h"
#include "base/format/number_parser.h"

KivBasResult SetupJsonReadSigned(const KivBasVariant& value, uint32_t& bits) {
  if (!value.IsNumber()) return BAS_E_INVALID_DATA;
  int32_t number = 0;
  const wchar_t* stop = nullptr;
  KIV_TRY(KivBasParseInt32(value.Text(), number, &stop));
  bits = static_cast<uint32_t>(number);
  return BAS_OK;
}

KivBasResult SetupJsonReadUnsigned(const KivBasVariant& value, uint32_t& bits) {
  if (!value.IsNumber()) return BAS_E_INVALID_DATA;
  const wchar_t* stop = nullptr;
  return KivBasParseUInt32(value.Text(), bits, kAutomaticRadix, &stop);
}

KivBasResult SetupJsonReadTruncated(const KivBasVariant& value, bool is_signed, uint32_t& bits) {
  if (!value.IsNumber()) return BAS_E_INVALID_DATA;
  const double number = std::clamp<double>(SetupJsonGetNumber(value), INT32_MIN, is_signed ? INT32_MAX : UINT32_MAX);
  bits = static_cast<uint32_t>(static_cast<int64_t>(number));
  return BAS_OK;
}

KivBasResult KivJsonText::Read(const KivBasVariant& value, KivBasStringBuffer text) {
  return value.IsString() ? value.Get(text) : BAS_E_INVALID_DATA;
}

KivBasResult KivJsonBool::Read(const KivBasVariant& value, bool& flag) {
  return value.IsBool() ? value.Get(flag) : BAS_E_INVALID_DATA;
}
