/*
 * Copies the signature out of the package into memory and parses it there from offset 0.
 */
#include "formats/trust/readers/msi_reader.h"

KivBasResult KivFmwMsiSignatureReader::LocateSignature() {
  KIV_TRY(package_.Open());
  if (!package_.HasSignature()) return BAS_OK;
  KIV_TRY(package_.ReadSignature(signature_bytes_));
  signature_stream_.AttachReadOnly(signature_bytes_);
  return ParseSignature(signature_stream_, 0);
}
