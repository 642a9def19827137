#include "engine/statistics/signed_form.h"

#include "base/encoding/form_encoding.h"
#include "base/hash/hex_digest.h"
#include "base/hash/sha1.h"
#include "settings.h"

KivBasResult KivSetupSignedForm::Add(std::initializer_list<Field> fields) {
  for (const Field& field : fields) {
    KIV_TRY(query_.AddField(field.name, field.value));
    KIV_TRY(AppendSigned(field));
  }
  return BAS_OK;
}

KivBasResult KivSetupSignedForm::AppendSigned(Field field) {
  KivBasStringA name, value, pair;
  KIV_TRY(name.AssignUtf8FromWide(field.name));
  KIV_TRY(value.AssignUtf8FromWide(field.value));
  if (style_ == kSignEncodedFields) return KivBasFormAppendField(name, value, signed_bytes_);
  KIV_TRY(pair.Concat(signed_bytes_.IsEmpty() ? "" : "&", name, '=', value));
  return signed_bytes_.Append(KivBasBytesOf(pair));
}

KivBasResult KivSetupSignedForm::Sign() {
  KIV_TRY(signed_bytes_.Append(KivBasBytesOf(kSettingStatisticsSigningText)));
  KivBasString signature;
  KIV_TRY(KivBasHexDigestOf(KivBasSha1Hash(), signed_bytes_, signature));
  return query_.AddField(L"z", signature);
}
