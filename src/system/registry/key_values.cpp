// The operations of KivBasRegKey on values.

#include "system/registry/key.h"
#include "system/registry/key_handle.h"
#include "system/registry/value.h"

namespace {

template <typename Number>
KivBasResult NumberOf(const KivBasRegValue& value, Number& number) {
  if (value.data.Size() != sizeof(Number)) return BAS_E_BAD_LENGTH;
  KivBasCopyElements(reinterpret_cast<uint8_t*>(&number), value.data.Data(), sizeof(Number));
  return BAS_OK;
}

bool IsDword(const KivBasRegValue& value) { return value.type == REG_DWORD || value.type == REG_DWORD_BIG_ENDIAN; }

KivBasResult DwordOf(const KivBasRegValue& value, uint32_t& number) {
  KIV_TRY(NumberOf(value, number));
  if (value.type == REG_DWORD_BIG_ENDIAN) number = __builtin_bswap32(number);
  return BAS_OK;
}

}  // namespace

bool KivBasRegKey::ValueExists(KivBasStringView name) {
  bool exists = false;
  return Succeeded(EnsureHandle()) && Succeeded(holder_->ValueExists(GetHandle(), name, exists)) && exists;
}

KivBasResult KivBasRegKey::QueryValue(KivBasStringView name, KivBasRegValue& value) {
  KIV_TRY(EnsureHandle());
  KIV_TRY(holder_->QueryValue(GetHandle(), name, value));
  return value.Terminate();
}

KivBasResult KivBasRegKey::ReadString(KivBasStringView name, KivBasStringBuffer text) {
  KivBasRegValue value;
  KIV_TRY(QueryValue(name, value));
  if (value.type != REG_SZ && value.type != REG_EXPAND_SZ) return BAS_E_WRONG_TYPE;
  const KivBasStringView units = value.Units();
  return text.Assign(units.Left(units.Length() - 1));
}

KivBasResult KivBasRegKey::ReadDword(KivBasStringView name, uint32_t& number) {
  KivBasRegValue value;
  KIV_TRY(QueryValue(name, value));
  return IsDword(value) ? DwordOf(value, number) : BAS_E_WRONG_TYPE;
}

KivBasResult KivBasRegKey::ReadDwordOrZero(KivBasStringView name, uint32_t& number) {
  number = 0;
  KivBasRegValue value;
  KIV_TRY(QueryValue(name, value));
  uint32_t stored = 0;
  KIV_TRY(DwordOf(value, stored));
  if (IsDword(value)) number = stored;
  return BAS_OK;
}

KivBasResult KivBasRegKey::ReadQword(KivBasStringView name, uint64_t& number) {
  KivBasRegValue value;
  KIV_TRY(QueryValue(name, value));
  return value.type == REG_QWORD ? NumberOf(value, number) : BAS_E_WRONG_TYPE;
}

KivBasResult KivBasRegKey::ReadBinary(KivBasStringView name, KivBasByteVector& bytes) {
  KivBasRegValue value;
  KIV_TRY(QueryValue(name, value));
  if (value.type != REG_BINARY) return BAS_E_WRONG_TYPE;
  bytes.Swap(value.data);
  return BAS_OK;
}

KivBasResult KivBasRegKey::ReadSubkeyString(KivBasStringView path, KivBasStringView name, KivBasRegOptions options,
                                            KivBasStringBuffer text) {
  KIV_TRY(SetRoot(HKEY_LOCAL_MACHINE));
  KIV_TRY(SetOptions(options));
  KIV_TRY(Open(path));
  return ReadString(name, text);
}

KivBasResult KivBasRegKey::SetValue(KivBasStringView name, uint32_t type, KivBasByteView data) {
  HANDLE here = nullptr;
  KIV_TRY(GetWriteHandle(nullptr, here));
  return holder_->SetValueNt(here, name, type, data);
}

KivBasResult KivBasRegKey::WriteString(KivBasStringView name, KivBasStringView text) {
  KivBasString terminated;
  KIV_TRY(terminated.Concat(text, L'\0'));
  return SetValue(name, REG_SZ, KivBasBytesOf(terminated.View()));
}

KivBasResult KivBasRegKey::WriteDword(KivBasStringView name, uint32_t number) {
  return SetValue(name, REG_DWORD, KivBasBytesOfValue(number));
}

KivBasResult KivBasRegKey::WriteQword(KivBasStringView name, uint64_t number) {
  return SetValue(name, REG_QWORD, KivBasBytesOfValue(number));
}

KivBasResult KivBasRegKey::WriteBinary(KivBasStringView name, KivBasByteView bytes) {
  return SetValue(name, REG_BINARY, bytes);
}

KivBasResult KivBasRegKey::DeleteValue(KivBasStringView name) {
  HANDLE here = nullptr;
  KIV_TRY(GetWriteHandle(nullptr, here));
  return holder_->DeleteValueNt(here, name);
}

KivBasResult KivBasRegKey::Flush() {
  HANDLE here = nullptr;
  KIV_TRY(GetWriteHandle(nullptr, here));
  return holder_->FlushNt(here);
}
