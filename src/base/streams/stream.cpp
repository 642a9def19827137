#include "base/streams/stream.h"

#include <algorithm>

namespace {

constexpr uint32_t kCopyBlockSize = 4096;

KivBasResult CopyToEnd(KivBasStream& destination, KivBasStream& source) {
  uint8_t block[kCopyBlockSize];
  for (;;) {
    uint32_t done = 0;
    const KivBasResult read = source.Read(block, kCopyBlockSize, &done);
    if (read == BAS_E_END_OF_DATA) return BAS_OK;
    KIV_TRY(read);
    if (done == 0) return BAS_OK;
    KIV_TRY(destination.Write(block, done));
    if (read == BAS_S_PARTIAL_DATA) return BAS_OK;
  }
}

KivBasResult CopyExactly(KivBasStream& destination, KivBasStream& source, uint64_t count) {
  uint8_t block[kCopyBlockSize];
  while (count > 0) {
    const auto size = static_cast<uint32_t>(std::min<uint64_t>(count, kCopyBlockSize));
    KIV_TRY(source.Read(block, size));
    KIV_TRY(destination.Write(block, size));
    count -= size;
  }
  return BAS_OK;
}

}  // namespace

KivBasResult BasStreamCopy(KivBasStream& destination, KivBasStream& source, uint64_t count) {
  return count >= kToEnd ? CopyToEnd(destination, source) : CopyExactly(destination, source, count);
}
