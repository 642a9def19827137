#include "formats/packages/record_reader.h"

#include "base/streams/bzip2_stream.h"
#include "base/streams/memory_stream.h"

namespace {

// A few bytes of bzip2 can stand for gigabytes.
constexpr size_t kLargestList = 64 << 20;

}  // namespace

KivBasResult KivDecompressRecords(KivBasByteView compressed, KivBasByteVector& records) {
  KivBasMemoryStream source(compressed);
  KivBasBzip2Stream decoder;
  KIV_TRY(decoder.Attach(source, KivBasCodecMode::kDecompress));
  while (records.Size() <= kLargestList) {
    uint8_t piece[KivBasBzip2Stream::kDefaultBufferSize];
    uint32_t done = 0;
    const KivBasResult result = decoder.Read(piece, sizeof piece, &done);
    KIV_TRY(records.Append(piece, done));
    if (result == BAS_E_END_OF_DATA) return BAS_OK;
    KIV_TRY(result);
  }
  return BAS_E_INVALID_DATA;
}
