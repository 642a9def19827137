#pragma once

#include "ipc/async/request.h"
#include "ipc/wire/chunk_stream.h"

// A chunk is one message: a count of further segments, and then each segment as a zero byte, a 64-bit length and that
// many bytes. Only those last are scrambled. Protocol version 0 has no chunks: the messages follow one another bare.
enum class KivFmwCommFraming { kCompatibility, kChunks };

inline constexpr uint32_t kKivFmwSegmentHeaderSize = 9;
inline constexpr uint32_t kKivFmwChunkHeaderSize = 1 + kKivFmwSegmentHeaderSize;

// Turns the message in a buffer into write requests. It belongs to a protocol handler, on the dispatcher thread.
class KivFmwCommChunkWriter {
 public:
  explicit KivFmwCommChunkWriter(const KivFmwCommChunkStream& message) : message_(message) {}

  void SetFraming(KivFmwCommFraming framing) { framing_ = framing; }
  void Restart() { state_ = State::kStart; }
  // Leaves the request alone once IsDone.
  KivBasResult Next(KivFmwAsyncRequest& request);
  bool IsDone() const { return state_ == State::kDone; }

 private:
  enum class State { kStart, kHeaderSent, kDone };

  const KivFmwCommChunkStream& message_;
  KivFmwCommFraming framing_ = KivFmwCommFraming::kCompatibility;
  State state_ = State::kStart;
  KivBasByteVector head_;
};

// Fills a buffer with one message, by a round of Next, the read and Advance until HasMessage. Whatever length the peer
// announces, the buffer grows only in step with what has really come.
class KivFmwCommChunkReader {
 public:
  explicit KivFmwCommChunkReader(KivFmwCommChunkStream& message) : message_(message) {}

  void SetFraming(KivFmwCommFraming framing) { framing_ = framing; }
  void Restart() { state_ = State::kStart; }
  KivBasResult Next(KivFmwAsyncRequest& request);
  KivBasResult Advance();

  // Without chunks only decoding can tell, so that is tried after every read.
  bool HasMessage() const { return state_ == State::kDone || IsCompatibilityMode(); }
  bool IsCompatibilityMode() const { return framing_ == KivFmwCommFraming::kCompatibility; }

 private:
  enum class State { kStart, kSegmentHeader, kBody, kDone };

  KivBasResult ReadIntoMessage(uint32_t size, KivFmwAsyncRequest& request);
  KivBasResult BeginSegment();

  KivFmwCommChunkStream& message_;
  KivFmwCommFraming framing_ = KivFmwCommFraming::kCompatibility;
  State state_ = State::kStart;
  uint8_t header_[kKivFmwChunkHeaderSize] = {};
  uint8_t segments_left_ = 0;
  uint32_t body_left_ = 0;
};
