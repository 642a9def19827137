/*
 * Runs bytes through libbz2 between a caller and an inner stream, in the one direction chosen at
 * Attach. Attach builds a codec that holds the library's state and one buffer of compressed bytes.
 * Write feeds the compressor, which passes each full buffer on; Read refills the buffer when the
 * decompressor has used it up. The codec keeps its first failure and answers with it from then on.
 * Close drains the compressor, so it must run while the inner stream still exists.
 */
#include "base/streams/bzip2_stream.h"

#include <algorithm>

#include "base/containers/vector.h"
#include "base/native/windows.h"

#include <bzlib.h>

namespace {

// Progress codes are zero or positive and errors negative, so BZ_RUN_OK and BZ_FINISH_OK become
// BAS_OK. BZ_STREAM_END becomes an information code that KIV_TRY lets through, which is why Finish
// and Decompress test the raw status for the end.
KivBasResult KivBasBzip2StatusToResult(int status) {
  if (status == BZ_STREAM_END) return BAS_S_PARTIAL_DATA;
  if (status == BZ_MEM_ERROR) return BAS_E_OUTOFMEMORY;
  return status < 0 ? BAS_E_FAIL : BAS_OK;
}

}  // namespace

// The library's state for one attachment. The buffer holds compressed bytes, on their way in or out.
class KivBasBzip2Stream::Codec {
 public:
  Codec(KivBasStream& inner, KivBasCodecMode mode) : inner_(inner), mode_(mode) {}
  // The library's state points back to state_, so a codec must stay at one address. Attach and
  // Close move only its owner.
  Codec(const Codec&) = delete;
  Codec& operator=(const Codec&) = delete;
  ~Codec() {
    if (state_.state) mode_ == KivBasCodecMode::kCompress ? BZ2_bzCompressEnd(&state_) : BZ2_bzDecompressEnd(&state_);
  }

  KivBasResult Initialize(uint32_t buffer_size, int block_size) {
    KIV_TRY(buffer_.Resize(buffer_size));
    if (mode_ == KivBasCodecMode::kDecompress) return KivBasBzip2StatusToResult(BZ2_bzDecompressInit(&state_, 0, 0));
    // Compression needs room for output from its first call. Decompression starts with avail_in at
    // 0, which makes the first Decompress fill the buffer.
    EmptyBuffer();
    return KivBasBzip2StatusToResult(BZ2_bzCompressInit(&state_, block_size, 0, 0));
  }

  KivBasStream& inner() const { return inner_; }
  KivBasCodecMode mode() const { return mode_; }

  // The library must not be driven on after it has failed, nor after bytes were lost on the way.
  template <typename Step>
  KivBasResult UnlessFailed(Step step) {
    if (Succeeded(result_)) result_ = step();
    return result_;
  }

  KivBasResult Compress(const void* data, uint32_t size) {
    state_.next_in = static_cast<char*>(const_cast<void*>(data));
    state_.avail_in = size;
    while (state_.avail_in > 0) {
      KIV_TRY(KivBasBzip2StatusToResult(BZ2_bzCompress(&state_, BZ_RUN)));
      // A full buffer is passed on at once, because the library refuses a call that can make no
      // progress. Input already taken may stay inside the library until Finish.
      if (state_.avail_out == 0) KIV_TRY(WriteBuffer());
    }
    return BAS_OK;
  }

  KivBasResult Finish() {
    int status = BZ_FINISH_OK;
    while (status != BZ_STREAM_END) {
      status = BZ2_bzCompress(&state_, BZ_FINISH);
      KIV_TRY(KivBasBzip2StatusToResult(status));
      // The round that ends the stream can also produce bytes, so the buffer is written before the
      // loop tests the status.
      KIV_TRY(WriteBuffer());
    }
    return BAS_OK;
  }

  KivBasResult Decompress(void* buffer, uint32_t size, uint32_t* done) {
    // For a size of 100, a read with `done` may return with the first 30 bytes, while one without
    // it goes on until it has all 100.
    const uint32_t enough = done ? 1 : size;
    state_.next_out = static_cast<char*>(buffer);
    state_.avail_out = size;
    while (size - state_.avail_out < enough) {
      if (ended_) return state_.avail_in > 0 ? BAS_E_TRAILING_DATA : BAS_E_END_OF_DATA;
      // The end marker and checksum follow the last block, so an empty buffer before the end means
      // more input is due, even if the library still holds output.
      if (state_.avail_in == 0) KIV_TRY(FillBuffer());
      const int status = BZ2_bzDecompress(&state_);
      KIV_TRY(KivBasBzip2StatusToResult(status));
      ended_ = status == BZ_STREAM_END;
    }
    if (done) *done = size - state_.avail_out;
    return BAS_OK;
  }

 private:
  KivBasResult FillBuffer() {
    uint32_t count = 0;
    const KivBasResult read = inner_.Read(buffer_.Data(), buffer_.Size(), &count);
    // Input is asked for only before the end marker, so an inner stream that ends here was cut
    // short.
    if (read == BAS_E_END_OF_DATA) return BAS_E_TRUNCATED_DATA;
    KIV_TRY(read);
    state_.next_in = buffer_.Data();
    state_.avail_in = count;
    return count > 0 ? BAS_OK : BAS_E_TRUNCATED_DATA;
  }

  KivBasResult WriteBuffer() {
    KIV_TRY(inner_.Write(buffer_.Data(), buffer_.Size() - state_.avail_out));
    EmptyBuffer();
    return BAS_OK;
  }

  void EmptyBuffer() {
    state_.next_out = buffer_.Data();
    state_.avail_out = buffer_.Size();
  }

  KivBasStream& inner_;
  KivBasCodecMode mode_;
  bz_stream state_{};
  KivBasVector<char> buffer_;
  bool ended_ = false;
  KivBasResult result_ = BAS_OK;
};

KivBasBzip2Stream::KivBasBzip2Stream() = default;

KivBasBzip2Stream::~KivBasBzip2Stream() { (void)Close(); }

KivBasResult KivBasBzip2Stream::Attach(KivBasStream& inner, KivBasCodecMode mode, uint32_t buffer_size,
                                       uint8_t block_size) {
  const bool inner_fits = mode == KivBasCodecMode::kCompress ? inner.CanWrite() : inner.CanRead();
  if (IsOpen() || &inner == this || !inner_fits || buffer_size == 0) return BAS_E_INVALIDARG;

  // The member is set only after Initialize succeeds, so a failed attachment leaves the stream
  // closed.
  KivBasOwnerPtr<Codec> codec;
  KIV_TRY(codec.Create(inner, mode));
  KIV_TRY(codec->Initialize(buffer_size, std::clamp<int>(block_size, 1, kLargestBlockSize)));
  codec_ = std::move(codec);
  return BAS_OK;
}

KivBasResult KivBasBzip2Stream::Attach(KivBasExportedStream& inner, KivBasCodecMode mode, uint32_t buffer_size,
                                       uint8_t block_size) {
  // This check must come before emplace, which would destroy the adapter that a live codec still
  // refers to.
  if (IsOpen()) return BAS_E_INVALIDARG;
  return Attach(adapter_.emplace(inner), mode, buffer_size, block_size);
}

KivBasResult KivBasBzip2Stream::Close() {
  // The codec is taken out first, so it is destroyed on return whether or not Finish succeeds.
  const KivBasOwnerPtr<Codec> codec = std::move(codec_);
  if (!codec || codec->mode() == KivBasCodecMode::kDecompress) return BAS_OK;
  return codec->UnlessFailed([&] { return codec->Finish(); });
}

bool KivBasBzip2Stream::CanRead() const {
  return codec_ && codec_->mode() == KivBasCodecMode::kDecompress && codec_->inner().CanRead();
}

bool KivBasBzip2Stream::CanWrite() const {
  return codec_ && codec_->mode() == KivBasCodecMode::kCompress && codec_->inner().CanWrite();
}

KivBasResult KivBasBzip2Stream::Read(void* buffer, uint32_t size, uint32_t* done, KivBasStreamOperation* operation) {
  if (done) *done = 0;
  KIV_TRY(CheckCall(KivBasCodecMode::kDecompress, operation));
  // With `done`, Decompress waits for at least one byte, which a size of 0 could never hold.
  if (size == 0) return BAS_OK;
  return codec_->UnlessFailed([&] { return codec_->Decompress(buffer, size, done); });
}

KivBasResult KivBasBzip2Stream::Write(const void* data, uint32_t size, uint32_t* done,
                                      KivBasStreamOperation* operation) {
  if (done) *done = 0;
  KIV_TRY(CheckCall(KivBasCodecMode::kCompress, operation));
  KIV_TRY(codec_->UnlessFailed([&] { return codec_->Compress(data, size); }));
  if (done) *done = size;
  return BAS_OK;
}

KivBasResult KivBasBzip2Stream::CheckCall(KivBasCodecMode mode, const KivBasStreamOperation* operation) const {
  if (operation) return BAS_E_STREAM_FLAGS;
  if (!codec_) return BAS_E_NOT_INITIALIZED;
  return codec_->mode() == mode ? BAS_OK : BAS_E_INVALID_OPERATION;
}
