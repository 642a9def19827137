/*
 * Parses the signature from the cabinet itself, where its header says; an offset of 0 counts as
 * not signed.
 */
#include "formats/trust/readers/cabinet_signature_reader.h"

KivBasResult KivFmwCabinetSignatureReader::LocateSignature() {
  KIV_TRY(header_.Read());
  if (!header_.HasSignature()) return BAS_OK;
  uint64_t offset = 0;
  KIV_TRY(header_.GetSignatureOffset(offset));
  return offset == 0 ? FMW_W_NOT_SIGNED : ParseSignature(source(), offset);
}
