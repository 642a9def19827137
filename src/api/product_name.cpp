#include "api/product_name.h"

#include <algorithm>

namespace {

bool IsNameCharacter(wchar_t ch) {
  return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9') || ch == L'_' ||
         ch == L'-';
}

}  // namespace

KivBasResult SetupCheckProductName(KivBasStringView name) {
  return !name.IsEmpty() && std::all_of(name.begin(), name.end(), IsNameCharacter) ? BAS_OK : BAS_E_INVALID_DATA;
}

KivBasResult SetupCheckListedProductName(KivBasStringView name) {
  KIV_TRY(SetupCheckProductName(name));
  const bool lower_case = std::none_of(name.begin(), name.end(), [](wchar_t ch) { return ch >= L'A' && ch <= L'Z'; });
  return lower_case && !name.HasReservedDeviceName() ? BAS_OK : BAS_E_INVALID_DATA;
}
