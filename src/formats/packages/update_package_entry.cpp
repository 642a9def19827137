#include "formats/packages/update_package_entry.h"

#include <algorithm>

#include "base/hash/crc32.h"
#include "base/paths/path_checks.h"
#include "base/streams/bzip2_stream.h"
#include "base/streams/lzma2_decode_stream.h"
#include "base/streams/memory_stream.h"
#include "formats/packages/record_reader.h"

namespace {

enum Flag : uint32_t {
  kHasOneWord = 0x1,
  kHasWords = 0x2,
  kHasByteB = 0x4,
  kHasWordC = 0x8,
  kHasByteD = 0x10,
  kHasByteList = 0x20,
  kHasWordE = 0x40,
  kHasDwordG = 0x80,
  kHasByteH = 0x100,
  kHasTextK = 0x200,
  kHasByteLAndTexts = 0x400,
  kLzma2 = 0x800,
};

constexpr uint16_t kEndOfWords = 0xFFFF;
constexpr uint8_t kByteHWithDwords = 1;

// Kinds that are another kind with fixed values in some fields.
constexpr struct {
  uint8_t stored;
  uint8_t meant;
  bool ends_byte_list;
} kShorthandKinds[] = {{7, 1, true}, {6, 1, false}, {5, 3, false}};
constexpr uint16_t kShorthandWordF = 59;
constexpr uint16_t kShorthandBitOfWordE = 0x40;
constexpr uint8_t kEndOfByteList = 0xFF;

constexpr uint32_t kLzma2BufferSize = 32768;
constexpr uint32_t kFirstContentSize = 1 << 20;

KivBasResult ReadTextUpToNul(KivBasByteReader& reader, KivBasString& text) {
  KIV_TRY(KivReadCountedText<uint16_t>(reader, text));
  return text.SetLength(kKivBasToEnd);
}

// Only the directory vouches for the size, so memory is taken as the decoder shows that it has that much.
template <typename Fill>
KivBasResult FillGradually(KivBasBuffer& content, uint32_t size, Fill fill) {
  KIV_TRY(content.Resize(0));
  for (uint32_t filled = 0; filled < size; filled = content.Size()) {
    const uint32_t piece = std::min(size - filled, std::max(filled, kFirstContentSize));
    KIV_TRY(content.Reserve(filled + piece));
    KIV_TRY(content.Resize(filled + piece));
    KIV_TRY(fill(content.Data() + filled, piece));
  }
  return BAS_OK;
}

}  // namespace

KivBasResult KivUpdatePackageEntry::Parse(KivBasByteView record, uint64_t data_offset,
                                          KivBasRefPtr<KivCabinetReader> cabinet, KivBasStringView package_name) {
  data_offset_ = data_offset;
  cabinet_ = std::move(cabinet);
  KIV_TRY(package_name_.Assign(package_name));

  KivBasByteReader reader(record, BAS_E_END_OF_DATA);
  KIV_TRY(reader.Read(flags_));
  KIV_TRY(KivReadCountedText<uint8_t>(reader, name_));
  if (!KivBasIsSafeRelativeName(name_)) return BAS_E_INVALID_DATA;
  KIV_TRY(reader.Read(kind_));
  KIV_TRY(KivReadCountedText<uint8_t>(reader, second_name_));
  KIV_TRY(ReadFieldsBeforeSizes(reader));
  KIV_TRY(reader.Read(stored_size_, size_, crc_));
  KIV_TRY(ReadFieldsAfterSizes(reader));
  return NormaliseKind();
}

KivBasResult KivUpdatePackageEntry::ReadWordList(KivBasByteReader& reader) {
  uint16_t word = 0;
  if (flags_ & kHasOneWord) {
    KIV_TRY(reader.Read(word));
    KIV_TRY(word_list_.PushBack(word));
  }
  while (flags_ & kHasWords) {
    KIV_TRY(reader.Read(word));
    if (word == kEndOfWords) break;
    KIV_TRY(word_list_.PushBack(word));
  }
  return BAS_OK;
}

KivBasResult KivUpdatePackageEntry::ReadFieldsBeforeSizes(KivBasByteReader& reader) {
  KIV_TRY(reader.Read(word_a_));
  KIV_TRY(ReadWordList(reader));
  if (flags_ & kHasByteB) KIV_TRY(reader.Read(byte_b_));
  if (flags_ & kHasWordC) KIV_TRY(reader.Read(word_c_));
  if (flags_ & kHasByteD) KIV_TRY(reader.Read(byte_d_));
  if (flags_ & kHasByteList) {
    KivBasByteView bytes;
    KIV_TRY(KivReadCountedBytes<uint8_t>(reader, bytes));
    KIV_TRY(byte_list_.Assign(bytes));
  }
  if (flags_ & kHasWordE) KIV_TRY(reader.Read(word_e_));
  return reader.Read(word_f_);
}

KivBasResult KivUpdatePackageEntry::ReadFieldsAfterSizes(KivBasByteReader& reader) {
  if (flags_ & kHasDwordG) KIV_TRY(reader.Read(dword_g_));
  if (flags_ & kHasByteH) KIV_TRY(reader.Read(byte_h_));
  if (byte_h_ == kByteHWithDwords) KIV_TRY(reader.Read(dword_i_, dword_j_));
  if (flags_ & kHasTextK) KIV_TRY(ReadTextUpToNul(reader, text_k_));
  if (flags_ & kHasByteLAndTexts) {
    KIV_TRY(reader.Read(byte_l_));
    for (KivBasString* text : {&text_m_, &text_n_, &text_o_, &text_p_}) KIV_TRY(ReadTextUpToNul(reader, *text));
  }
  return BAS_OK;
}

KivBasResult KivUpdatePackageEntry::NormaliseKind() {
  for (const auto& [stored, meant, ends_byte_list] : kShorthandKinds) {
    if (kind_ != stored) continue;
    kind_ = meant;
    word_f_ = kShorthandWordF;
    word_e_ |= kShorthandBitOfWordE;
    return ends_byte_list ? byte_list_.PushBack(kEndOfByteList) : BAS_OK;
  }
  return BAS_OK;
}

KivBasResult KivUpdatePackageEntry::GetData(KivBasBuffer& content) {
  if (size_ == 0) return BAS_E_INVALID_DATA;
  const KivBasResult result = ReadContent(content);
  if (Failed(result)) KIV_TRACE_ERROR(logger_, result, package_name_, name_);
  return result;
}

KivBasResult KivUpdatePackageEntry::ReadContent(KivBasBuffer& content) {
  if (!cabinet_) return BAS_E_NOT_INITIALIZED;
  if (data_offset_ > UINT32_MAX) return BAS_E_END_OF_DATA;
  const auto offset = static_cast<uint32_t>(data_offset_);

  if (stored_size_ == size_) {
    KIV_TRY(cabinet_->CheckRange(kUpdatePackageData, offset, size_));
    KIV_TRY(content.Reserve(size_));
    KIV_TRY(content.Resize(size_));
    return cabinet_->ExtractRangeToBuffer(kUpdatePackageData, content.Data(), size_, offset, size_);
  }

  KivBasByteVector stored;
  KIV_TRY(cabinet_->ExtractRangeToVector(kUpdatePackageData, stored, offset, stored_size_));
  KIV_TRY(Decode(stored, content));
  return BasCrc32Of({content.Data(), size_}) == crc_ ? BAS_OK : BAS_E_INVALID_DATA;
}

KivBasResult KivUpdatePackageEntry::Decode(KivBasByteView stored, KivBasBuffer& content) const {
  KivBasMemoryStream source(stored);
  if (flags_ & kLzma2) {
    KivBasLzma2DecodeStream decoder;
    KIV_TRY(decoder.Attach(source, kLzma2BufferSize, size_));
    return FillGradually(content, size_, [&](uint8_t* piece, uint32_t size) {
      uint32_t done = size;
      KIV_TRY(decoder.Decode(piece, done));
      return done == size ? BAS_OK : BAS_E_INVALID_DATA;
    });
  }
  KivBasBzip2Stream decoder;
  KIV_TRY(decoder.Attach(source, KivBasCodecMode::kDecompress));
  return FillGradually(content, size_, [&](uint8_t* piece, uint32_t size) { return decoder.Read(piece, size); });
}
