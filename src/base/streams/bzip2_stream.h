#pragma once

#include <optional>

#include "base/object/owner_ptr.h"
#include "base/streams/exported_stream_adapter.h"

enum class KivBasCodecMode { kDecompress, kCompress };

// Compresses what is written to it, or decompresses what is read from it, in the bzip2 format. The inner stream must
// outlive the attachment. After a failure of the data or of the inner stream, every later call gives that failure.
class KivBasBzip2Stream final : public KivBasStream {
 public:
  static constexpr uint32_t kDefaultBufferSize = 4096;
  static constexpr uint8_t kLargestBlockSize = 9;
  // The most that the library holds to decompress, four bytes for each byte of the largest block and its own state,
  // beside the buffer.
  static constexpr uint64_t kMostDecompressionMemory = kLargestBlockSize * 100'000 * 4 + (64 << 10);

  KivBasBzip2Stream();
  ~KivBasBzip2Stream() override;

  // The block size counts 100,000 bytes and is brought into the range 1 to 9.
  KivBasResult Attach(KivBasStream& inner, KivBasCodecMode mode, uint32_t buffer_size = kDefaultBufferSize,
                      uint8_t block_size = kLargestBlockSize);
  KivBasResult Attach(KivBasExportedStream& inner, KivBasCodecMode mode, uint32_t buffer_size = kDefaultBufferSize,
                      uint8_t block_size = kLargestBlockSize);

  // Compressed data is complete only after this has succeeded.
  KivBasResult Close();

  bool IsOpen() const override { return static_cast<bool>(codec_); }
  bool IsAsync() const override { return false; }
  bool CanRead() const override;
  bool CanWrite() const override;

  // With `done`, a read succeeds as soon as it has any bytes. Input that is cut short gives BAS_E_TRUNCATED_DATA, and
  // input that goes on after the end BAS_E_TRAILING_DATA.
  KivBasResult Read(void* buffer, uint32_t size, uint32_t* done = nullptr,
                    KivBasStreamOperation* operation = nullptr) override;
  KivBasResult Write(const void* data, uint32_t size, uint32_t* done = nullptr,
                     KivBasStreamOperation* operation = nullptr) override;

 private:
  class Codec;

  KivBasResult CheckCall(KivBasCodecMode mode, const KivBasStreamOperation* operation) const;

  std::optional<KivBasExportedStreamAdapter> adapter_;
  KivBasOwnerPtr<Codec> codec_;
};
