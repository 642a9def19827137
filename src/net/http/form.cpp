#include "net/http/form.h"

#include "base/encoding/form_encoding.h"
#include "base/paths/path_parts.h"

using enum KivFmwHttpBodyKind;

KivBasResult KivFmwHttpForm::AddField(KivBasStringViewA name, KivBasStringViewA value, const char* content_type) {
  if (kind_ == kUrlEncodedForm) return content_type ? BAS_E_INVALIDARG : KivBasFormAppendField(name, value, encoded_);
  if (kind_ != kMultipartForm) return BAS_E_NOT_SUPPORTED;
  Part part;
  KIV_TRY(part.name.Assign(name));
  KIV_TRY(part.content.Assign(value));
  KIV_TRY(part.content_type.Assign(content_type));
  return parts_.PushBack(std::move(part));
}

KivBasResult KivFmwHttpForm::AddFile(KivBasStringViewA name, KivBasStringView path, KivBasStringView file_name,
                                     const char* content_type) {
  if (kind_ != kMultipartForm) return BAS_E_NOT_SUPPORTED;
  Part part;
  part.is_file = true;
  KIV_TRY(part.name.Assign(name));
  KIV_TRY(part.content.AssignUtf8FromWide(path));
  KIV_TRY(part.file_name.AssignUtf8FromWide(file_name.IsEmpty() ? KivBasPathFileNameOf(path) : file_name));
  KIV_TRY(part.content_type.Assign(content_type));
  return parts_.PushBack(std::move(part));
}

KivBasResult KivFmwHttpForm::AddStream(KivBasStringViewA /*name*/, KivBasStream& /*content*/) const {
  return kind_ == kMultipartForm ? BAS_E_NOT_AVAILABLE : BAS_E_NOT_SUPPORTED;
}
