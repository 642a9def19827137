#include "base/streams/stream.h"

#include <algorithm>

namespace {

constexpr uint32_t kCopyBlockSize = 4096;

KivBasResult CopyToEnd(KivBasStream& destination, KivBasStream& source, std::span<uint8_t> block) {
  for (;;) {
    uint32_t done = 0;
    const KivBasResult read = source.Read(block.data(), static_cast<uint32_t>(block.size()), &done);
    if (read == BAS_E_END_OF_DATA) return BAS_OK;
    KIV_TRY(read);
    if (done == 0) return BAS_OK;
    KIV_TRY(destination.Write(block.data(), done));
    if (read == BAS_S_PARTIAL_DATA) return BAS_OK;
  }
}

KivBasResult CopyExactly(KivBasStream& destination, KivBasStream& source, uint64_t count, std::span<uint8_t> block) {
  while (count > 0) {
    const auto size = static_cast<uint32_t>(std::min<uint64_t>(count, block.size()));
    KIV_TRY(source.Read(block.data(), size));
    KIV_TRY(destination.Write(block.data(), size));
    count -= size;
  }
  return BAS_OK;
}

}  // namespace

KivBasResult BasStreamCopy(KivBasStream& destination, KivBasStream& source, uint64_t count) {
  uint8_t block[kCopyBlockSize];
  return BasStreamCopy(destination, source, count, block);
}

KivBasResult BasStreamCopy(KivBasStream& destination, KivBasStream& source, uint64_t count, std::span<uint8_t> block) {
  if (block.empty()) return BAS_E_INVALIDARG;
  return count >= kToEnd ? CopyToEnd(destination, source, block) : CopyExactly(destination, source, count, block);
}
