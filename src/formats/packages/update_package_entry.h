#pragma once

#include <array>

#include "base/containers/byte_reader.h"
#include "formats/packages/cabinet_reader.h"

// The members of an update package's cabinet: the directory, and the stored bytes of all files one after the other.
inline constexpr KivBasStringView kUpdatePackageDirectory = L"info";
inline constexpr KivBasStringView kUpdatePackageData = L"data";

// How many bytes the files of one package may still decode to, for one thread at a time. Each piece of a file is taken
// from it before the piece is written, and one that it does not hold is refused with the code of the bound that it
// would pass.
class KivUpdatePackageAllowance {
 public:
  // KIV_UPDATE_PACKAGE_TOTAL_LIMIT, refused with BAS_E_STREAM_TOO_LARGE.
  static KivUpdatePackageAllowance ForOnePackage();

  KivUpdatePackageAllowance(uint64_t bytes, KivBasResult refusal) : bytes_(bytes), refusal_(refusal) {}

  // Keeps the lower of the two bounds, and the refusal that goes with it.
  void Lower(uint64_t bytes, KivBasResult refusal);
  KivBasResult Covers(uint64_t count) const { return count <= bytes_ ? BAS_OK : refusal_; }
  KivBasResult Take(uint64_t count);
  // Takes `count` and gives it to `share`, with the same refusal: for one file of those it bounds.
  KivBasResult TakeShare(uint64_t count, KivUpdatePackageAllowance& share);

 private:
  uint64_t bytes_;
  KivBasResult refusal_;
};

// One file of an update package, for one thread at a time. It keeps the package open until it ends or ReleaseSource is
// called. The fields that are named by a letter are kept as they are stored: nothing in the setup interprets them.
class KivUpdatePackageEntry : public KivBasRefObject {
 public:
  explicit KivUpdatePackageEntry(KivNamedLogger logger) : logger_(logger) {}

  // For a new entry. A name that could leave the target folder gives BAS_E_INVALID_DATA.
  KivBasResult Parse(KivBasByteView record, uint64_t data_offset, KivBasRefPtr<KivCabinetReader> cabinet,
                     KivBasStringView package_name);

  // Decodes the file's content into the sink piece by piece, in memory of a bounded size whatever the size of the file,
  // and takes each piece from the allowance before it is written. An empty file has none: BAS_E_INVALID_DATA, which is
  // also the answer to a wrong CRC, when all is written. `piece` holds each piece on its way; whoever keeps it for the
  // next file spares the memory a new one.
  KivBasResult CopyData(KivBasStream& sink, KivUpdatePackageAllowance& allowance, KivBasByteVector& piece);
  void ReleaseSource() { cabinet_.Reset(); }
  // The most that CopyData holds for this file, its piece among it, whatever the data.
  uint64_t DecoderMemory() const;
  // What DecoderMemory gives for the largest file that the limits allow.
  static uint64_t MostDecoderMemory();

  KivBasStringView GetName() const { return TextAt(kName); }
  KivBasStringView GetSecondName() const { return TextAt(kSecondName); }
  KivBasStringView GetPackageName() const { return TextAt(kPackageName); }
  uint8_t GetKind() const { return kind_; }
  uint32_t GetSize() const { return size_; }
  uint32_t GetStoredSize() const { return stored_size_; }

  uint16_t GetWordA() const { return word_a_; }
  uint8_t GetByteB() const { return byte_b_; }
  uint16_t GetWordC() const { return word_c_; }
  uint8_t GetByteD() const { return byte_d_; }
  uint16_t GetWordE() const { return word_e_; }
  uint16_t GetWordF() const { return word_f_; }
  uint32_t GetDwordG() const { return dword_g_; }
  uint8_t GetByteH() const { return byte_h_; }
  uint32_t GetDwordI() const { return dword_i_; }
  uint32_t GetDwordJ() const { return dword_j_; }
  KivBasStringView GetTextK() const { return TextAt(kTextK); }
  uint8_t GetByteL() const { return byte_l_; }
  KivBasStringView GetTextM() const { return TextAt(kTextM); }
  KivBasStringView GetTextN() const { return TextAt(kTextN); }
  KivBasStringView GetTextO() const { return TextAt(kTextO); }
  KivBasStringView GetTextP() const { return TextAt(kTextP); }

 private:
  enum TextIndex : uint8_t { kPackageName, kName, kSecondName, kTextK, kTextM, kTextN, kTextO, kTextP, kTextCount };
  using Texts = std::array<KivBasString, kTextCount>;

  KivBasResult ReadWordList(KivBasByteReader& reader);
  KivBasResult ReadFieldsBeforeSizes(KivBasByteReader& reader);
  KivBasResult ReadFieldsAfterSizes(KivBasByteReader& reader, Texts& texts);
  KivBasResult KeepTexts(const Texts& texts);
  KivBasStringView TextAt(TextIndex index) const;
  KivBasResult NormaliseKind();

  KivBasResult CopyContent(KivBasStream& sink, KivUpdatePackageAllowance& allowance, KivBasByteVector& piece);
  KivBasResult CopyStored(uint32_t offset, KivBasStream& sink, KivUpdatePackageAllowance& allowance,
                          KivBasByteVector& piece);
  KivBasResult MakeRoom(KivBasByteVector& piece) const;
  KivBasResult CopyDecoded(uint32_t offset, KivBasStream& sink, KivUpdatePackageAllowance& allowance,
                           KivBasByteVector& piece);

  KivNamedLogger logger_;
  KivBasRefPtr<KivCabinetReader> cabinet_;
  uint64_t data_offset_ = 0;
  // The texts one after the other, in one block of their exact size, so that a directory of many short entries takes
  // a small multiple of its size.
  KivBasVector<wchar_t> texts_;
  std::array<uint16_t, kTextCount> text_lengths_{};

  uint32_t flags_ = 0;
  uint8_t kind_ = 0;
  uint32_t stored_size_ = 0;
  uint32_t size_ = 0;
  uint32_t crc_ = 0;

  KivBasVector<uint16_t> word_list_;
  KivBasByteVector byte_list_;
  uint16_t word_a_ = 0;
  uint8_t byte_b_ = 3;
  uint16_t word_c_ = 0xFFFF;
  uint8_t byte_d_ = 0xFF;
  uint16_t word_e_ = 0;
  uint16_t word_f_ = 0;
  uint32_t dword_g_ = 0;
  uint8_t byte_h_ = 2;
  uint32_t dword_i_ = 0;
  uint32_t dword_j_ = 0;
  uint8_t byte_l_ = 0;
};

using KivUpdatePackageEntries = KivBasRefPtrVector<KivUpdatePackageEntry>;
