#include "formats/packages/update_package_entry.h"

#include <algorithm>

#include "base/hash/crc32.h"
#include "base/paths/path_checks.h"
#include "base/streams/bzip2_stream.h"
#include "base/streams/lzma2_decode_stream.h"
#include "formats/packages/record_reader.h"
#include "settings.h"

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
// What is decoded is written in pieces of this size, so that a file of any size takes the same memory.
constexpr uint32_t kPieceSize = 256 << 10;

// The dictionary is held whole, so a larger one than the limit is not taken, however large the file.
uint32_t DictionaryFor(uint32_t size) { return std::min(size, kSettingUpdatePackageDictionaryLimit); }

KivBasResult ReadTextUpToNul(KivBasByteReader& reader, KivBasString& text) {
  KIV_TRY(KivReadCountedText<uint16_t>(reader, text));
  return text.SetLength(kKivBasToEnd);
}

}  // namespace

KivBasResult KivUpdatePackageEntry::Parse(KivBasByteView record, uint64_t data_offset,
                                          KivBasRefPtr<KivCabinetReader> cabinet, KivBasStringView package_name) {
  data_offset_ = data_offset;
  cabinet_ = std::move(cabinet);
  Texts texts;
  KIV_TRY(texts[kPackageName].Assign(package_name));

  KivBasByteReader reader(record, BAS_E_END_OF_DATA);
  KIV_TRY(reader.Read(flags_));
  KIV_TRY(KivReadCountedText<uint8_t>(reader, texts[kName]));
  if (!KivBasIsSafeRelativeName(texts[kName])) {
    KIV_TRACE_ERROR(logger_, BAS_E_INVALID_DATA, package_name, texts[kName]);
    return BAS_E_INVALID_DATA;
  }
  KIV_TRY(reader.Read(kind_));
  KIV_TRY(KivReadCountedText<uint8_t>(reader, texts[kSecondName]));
  KIV_TRY(ReadFieldsBeforeSizes(reader));
  KIV_TRY(reader.Read(stored_size_, size_, crc_));
  KIV_TRY(ReadFieldsAfterSizes(reader, texts));
  KIV_TRY(KeepTexts(texts));
  return NormaliseKind();
}

KivBasResult KivUpdatePackageEntry::KeepTexts(const Texts& texts) {
  size_t total = 0;
  for (const KivBasString& text : texts) {
    if (text.Length() > UINT16_MAX) return BAS_E_INVALID_DATA;
    total += text.Length();
  }
  KivBasVector<wchar_t> kept;
  KIV_TRY(kept.Reserve(total));
  for (const KivBasString& text : texts) KIV_TRY(kept.Append(text.View()));
  texts_ = std::move(kept);
  for (size_t index = 0; index < kTextCount; ++index)
    text_lengths_[index] = static_cast<uint16_t>(texts[index].Length());
  return BAS_OK;
}

KivBasStringView KivUpdatePackageEntry::TextAt(TextIndex index) const {
  size_t start = 0;
  for (size_t before = 0; before < index; ++before) start += text_lengths_[before];
  return {texts_.Data() + start, text_lengths_[index]};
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

KivBasResult KivUpdatePackageEntry::ReadFieldsAfterSizes(KivBasByteReader& reader, Texts& texts) {
  if (flags_ & kHasDwordG) KIV_TRY(reader.Read(dword_g_));
  if (flags_ & kHasByteH) KIV_TRY(reader.Read(byte_h_));
  if (byte_h_ == kByteHWithDwords) KIV_TRY(reader.Read(dword_i_, dword_j_));
  if (flags_ & kHasTextK) KIV_TRY(ReadTextUpToNul(reader, texts[kTextK]));
  if (flags_ & kHasByteLAndTexts) {
    KIV_TRY(reader.Read(byte_l_));
    for (const TextIndex index : {kTextM, kTextN, kTextO, kTextP}) KIV_TRY(ReadTextUpToNul(reader, texts[index]));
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

KivUpdatePackageAllowance KivUpdatePackageAllowance::ForOnePackage() {
  return {kSettingUpdatePackageTotalLimit, BAS_E_STREAM_TOO_LARGE};
}

void KivUpdatePackageAllowance::Lower(uint64_t bytes, KivBasResult refusal) {
  if (bytes >= bytes_) return;
  bytes_ = bytes;
  refusal_ = refusal;
}

KivBasResult KivUpdatePackageAllowance::Take(uint64_t count) {
  KIV_TRY(Covers(count));
  bytes_ -= count;
  return BAS_OK;
}

uint64_t KivUpdatePackageEntry::DecoderMemory() const {
  const uint64_t piece = std::min(size_, kPieceSize);
  if (stored_size_ == size_) return piece;
  if (!(flags_ & kLzma2))
    return piece + KivBasBzip2Stream::kDefaultBufferSize + KivBasBzip2Stream::kMostDecompressionMemory;
  return piece + KivBasLzma2DecodeStream::MemoryFor(kLzma2BufferSize, DictionaryFor(size_));
}

uint64_t KivUpdatePackageEntry::MostDecoderMemory() {
  return kPieceSize + std::max(KivBasBzip2Stream::kDefaultBufferSize + KivBasBzip2Stream::kMostDecompressionMemory,
                               KivBasLzma2DecodeStream::MemoryFor(kLzma2BufferSize, DictionaryFor(UINT32_MAX)));
}

KivBasResult KivUpdatePackageAllowance::TakeShare(uint64_t count, KivUpdatePackageAllowance& share) {
  KIV_TRY(Take(count));
  share = {count, refusal_};
  return BAS_OK;
}

KivBasResult KivUpdatePackageEntry::CopyData(KivBasStream& sink, KivUpdatePackageAllowance& allowance,
                                             KivBasByteVector& piece) {
  if (size_ == 0) return BAS_E_INVALID_DATA;
  const KivBasResult result = CopyContent(sink, allowance, piece);
  if (Failed(result)) KIV_TRACE_ERROR(logger_, result, GetPackageName(), GetName());
  return result;
}

KivBasResult KivUpdatePackageEntry::CopyContent(KivBasStream& sink, KivUpdatePackageAllowance& allowance,
                                                KivBasByteVector& piece) {
  if (!cabinet_) return BAS_E_NOT_INITIALIZED;
  if (data_offset_ > UINT32_MAX) return BAS_E_END_OF_DATA;
  const auto offset = static_cast<uint32_t>(data_offset_);
  KIV_TRY(cabinet_->CheckRange(kUpdatePackageData, offset, stored_size_));
  return stored_size_ == size_ ? CopyStored(offset, sink, allowance, piece)
                               : CopyDecoded(offset, sink, allowance, piece);
}

// A stored file has no CRC to check.
KivBasResult KivUpdatePackageEntry::CopyStored(uint32_t offset, KivBasStream& sink,
                                               KivUpdatePackageAllowance& allowance, KivBasByteVector& piece) {
  KIV_TRY(MakeRoom(piece));
  for (uint32_t copied = 0; copied < size_;) {
    const uint32_t size = std::min(size_ - copied, kPieceSize);
    KIV_TRY(allowance.Take(size));
    KIV_TRY(cabinet_->ExtractRangeToBuffer(kUpdatePackageData, piece.Data(), size, offset + copied, size));
    KIV_TRY(sink.Write(piece.Data(), size));
    copied += size;
  }
  return BAS_OK;
}

KivBasResult KivUpdatePackageEntry::MakeRoom(KivBasByteVector& piece) const {
  const uint32_t size = std::min(size_, kPieceSize);
  return piece.Size() < size ? piece.Resize(size) : BAS_OK;
}

// Only the directory vouches for the size, and the data may end before it: nothing is held for the size in advance.
KivBasResult KivUpdatePackageEntry::CopyDecoded(uint32_t offset, KivBasStream& sink,
                                                KivUpdatePackageAllowance& allowance, KivBasByteVector& piece) {
  KivCabinetRangeStream stored(*cabinet_, kUpdatePackageData, offset, stored_size_);
  const bool is_lzma2 = flags_ & kLzma2;
  KivBasLzma2DecodeStream lzma2;
  KivBasBzip2Stream bzip2;
  if (is_lzma2) {
    KIV_TRY(lzma2.Attach(stored, kLzma2BufferSize, DictionaryFor(size_)));
  } else {
    KIV_TRY(bzip2.Attach(stored, KivBasCodecMode::kDecompress));
  }
  // Exactly `size` bytes, or the decoder's own code for data that ends early.
  const auto read_piece = [&](uint32_t size) {
    if (!is_lzma2) return bzip2.Read(piece.Data(), size);
    uint32_t done = size;
    KIV_TRY(lzma2.Decode(piece.Data(), done));
    return done == size ? BAS_OK : BAS_E_INVALID_DATA;
  };

  KIV_TRY(MakeRoom(piece));
  BasCrc32 crc;
  for (uint32_t decoded = 0; decoded < size_;) {
    const uint32_t size = std::min(size_ - decoded, kPieceSize);
    KIV_TRY(read_piece(size));
    BasCrc32Update(crc, {piece.Data(), size});
    KIV_TRY(allowance.Take(size));
    KIV_TRY(sink.Write(piece.Data(), size));
    decoded += size;
  }
  return crc.Checksum() == crc_ ? BAS_OK : BAS_E_INVALID_DATA;
}
