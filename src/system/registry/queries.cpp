#include "system/registry/queries.h"

#include "base/native/counted_string.h"
#include "base/native/ntdll_registry.h"
#include "base/native/os_info.h"
#include "system/registry/key.h"
#include "system/registry/native_keys.h"

KivBasResult KivBasRegReadStringByPath(KivBasStringView nt_path, KivBasStringView name, KivBasRegPathView view,
                                       KivBasStringBuffer text) {
  UNICODE_STRING path;
  KIV_TRY(BasCountedStringOf(nt_path, path));
  const OBJECT_ATTRIBUTES attributes{.ObjectName = &path, .Attributes = OBJ_CASE_INSENSITIVE};
  const ACCESS_MASK view_flag = view == KivBasRegPathView::k64Bit && KivBasIsWow64Process() ? KEY_WOW64_64KEY : 0;
  KivBasHandle key;
  KIV_TRY(
      NtResult(KivBasRegRefusePredefinedKey(ZwOpenKey(key.Receive(), KEY_QUERY_VALUE | view_flag, &attributes), key)));

  KivBasRegValue value;
  KIV_TRY(KivBasRegNativeKeys().QueryValueNt(key.Get(), name, value));
  const KivBasStringView units = value.Units();
  if (value.type != REG_SZ || value.data.Size() % sizeof(wchar_t) != 0 || units.IsEmpty() || units.Back() != L'\0') {
    return BAS_E_WRONG_TYPE;
  }
  return text.Assign(units.Left(units.Length() - 1));
}

bool KivBasRegIsAvailable() {
  KivBasHandle user;
  return NtSuccess(RtlOpenCurrentUser(KEY_READ, user.Receive())) &&
         KivBasRegKey(HKEY_LOCAL_MACHINE).SubkeyExists(L"Software");
}
