#include "api/worker/payload.h"

KivBasResult KivSetupPayloadWriter::Write(const KivBasStringVector& texts) {
  KIV_TRY(KivBasStreamWriteU64(payload_, texts.Size()));
  for (const KivBasString& text : texts) KIV_TRY(Write(text));
  return BAS_OK;
}

KivBasResult KivSetupPayloadReader::Read(bool& flag) {
  uint8_t byte = 0;
  KIV_TRY(bytes_.Read(byte));
  flag = byte != 0;
  return BAS_OK;
}

KivBasResult KivSetupPayloadReader::Read(KivBasString& text) {
  uint64_t length = 0;
  KIV_TRY(ReadCount(length));
  return bytes_.ReadWideText(length, text);
}

KivBasResult KivSetupPayloadReader::Read(KivBasStringVector& texts) {
  uint64_t count = 0;
  KIV_TRY(ReadCount(count));
  // Even an empty text has its count.
  if (!bytes_.Holds(bytes_.Position(), count * sizeof(uint64_t))) return BAS_E_END_OF_DATA;
  KIV_TRY(texts.Resize(static_cast<size_t>(count)));
  for (KivBasString& text : texts) KIV_TRY(Read(text));
  return BAS_OK;
}

KivBasResult KivSetupPayloadReader::ReadCount(uint64_t& count) {
  KIV_TRY(bytes_.Read(count));
  return count > UINT32_MAX ? BAS_E_INVALID_DATA : BAS_OK;
}
