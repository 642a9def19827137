#include "base/containers/byte_reader.h"

KivBasResult KivBasByteReader::Seek(uint64_t offset) {
  if (offset > Size()) return failure_;
  position_ = static_cast<size_t>(offset);
  return BAS_OK;
}

KivBasResult KivBasByteReader::Skip(uint64_t count) {
  KivBasByteView skipped;
  return ReadBytes(count, skipped);
}

KivBasResult KivBasByteReader::ReadBytes(uint64_t count, KivBasByteView& bytes) {
  KIV_TRY(Slice(position_, count, bytes));
  position_ += bytes.Size();
  return BAS_OK;
}

KivBasResult KivBasByteReader::ReadWideText(uint64_t length, KivBasString& text) {
  if (length > Remaining() / sizeof(wchar_t)) return failure_;
  KIV_TRY(text.SetLength(static_cast<size_t>(length)));
  const size_t byte_count = text.Length() * sizeof(wchar_t);
  KivBasCopyElements(reinterpret_cast<uint8_t*>(text.Data()), Rest().Data(), byte_count);
  position_ += byte_count;
  return BAS_OK;
}

KivBasResult KivBasByteReader::Slice(uint64_t offset, uint64_t count, KivBasByteView& bytes) const {
  if (!Holds(offset, count)) return failure_;
  bytes = {bytes_.Data() + static_cast<size_t>(offset), static_cast<size_t>(count)};
  return BAS_OK;
}
