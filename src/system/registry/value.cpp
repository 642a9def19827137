#include "system/registry/value.h"

#include "base/containers/byte_view.h"
#include "base/native/windows.h"
#include "base/streams/stream_values.h"

KivBasResult KivBasRegValue::Terminate() {
  if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ) return BAS_OK;
  data.Truncate(Units().Length() * sizeof(wchar_t));
  if (data.IsEmpty()) return BAS_OK;

  const KivBasStringView ending(L"\0", type == REG_MULTI_SZ ? 2 : 1);
  while (!Units().EndsWith(ending)) KIV_TRY(data.Append(KivBasBytesOfValue(L'\0')));
  return BAS_OK;
}

KivBasResult KivBasRegValue::WriteTo(KivBasStream& stream) const {
  KIV_TRY(KivBasStreamWriteValue(stream, static_cast<uint8_t>(type)));
  return KivBasStreamWriteBlob(stream, data);
}

KivBasResult KivBasRegValue::ReadFrom(KivBasStream& stream) {
  uint8_t stored_type = 0;
  KivBasByteVector stored_data;
  KIV_TRY(KivBasStreamReadValue(stream, stored_type));
  KIV_TRY(KivBasStreamReadBlob(stream, stored_data));
  type = stored_type;
  data.Swap(stored_data);
  return BAS_OK;
}
