#include "formats/packages/record_reader.h"

#include "settings.h"

KivBasResult KivCompressedRecords::Open(KivBasByteView compressed) {
  source_.AttachReadOnly(compressed);
  return Open(source_);
}

KivBasResult KivCompressedRecords::Next(KivBasByteView& record) {
  uint16_t length = 0;
  KIV_TRY(Decode(&length, sizeof length));
  KIV_TRY(record_.Resize(length));
  if (length != 0) KIV_TRY(Decode(record_.Data(), length));
  record = record_;
  return BAS_OK;
}

KivBasResult KivCompressedRecords::Finish() {
  for (;;) {
    uint8_t piece[KivBasBzip2Stream::kDefaultBufferSize];
    uint32_t done = 0;
    const KivBasResult result = Decode(piece, sizeof piece, &done);
    if (result == BAS_E_END_OF_DATA) return BAS_OK;
    KIV_TRY(result);
  }
}

KivBasResult KivCompressedRecords::Decode(void* buffer, uint32_t size, uint32_t* done) {
  if (decoded_ + (done ? 1 : size) > kSettingDecodedListLimit) return BAS_E_INVALID_DATA;
  const KivBasResult result = decoder_.Read(buffer, size, done);
  decoded_ += done ? *done : size;
  return result;
}
