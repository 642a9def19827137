#pragma once

#include "ipc/async/request.h"
#include "ipc/wire/chunk_stream.h"

// A chunk is one message: a count of further segments, and then each segment as a zero byte, a 64-bit length and that
// many bytes. Only those last are scrambled. Protocol version 0 has no chunks: the messages follow one another bare.
enum class KivFmwCommFraming { kCompatibility, kChunks };

inline constexpr uint32_t kKivFmwSegmentHeaderSize = 9;
inline constexpr uint32_t kKivFmwChunkHeaderSize = 1 + kKivFmwSegmentHeaderSize;
// Up to this size a body goes out in one write with its header: a copy costs less than a write of the header's own,
// which also wakes the peer a second time.
inline constexpr uint32_t kKivFmwMaxBodyWithHeader = 4096;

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
// announces, the buffer grows only in step with what has really come. A header is read together with whatever has come
// after it, up to a small body, so that a message written at once is read at once; what is read beyond the message is
// the start of the next one.
class KivFmwCommChunkReader {
 public:
  explicit KivFmwCommChunkReader(KivFmwCommChunkStream& message) : message_(message) {}

  // Each session begins with nothing read ahead.
  void SetFraming(KivFmwCommFraming framing);
  void Restart() { state_ = State::kStart; }
  // A request for nothing when the bytes read ahead hold the rest of the message.
  KivBasResult Next(KivFmwAsyncRequest& request);
  // Takes the `count` bytes that the request of Next brought.
  KivBasResult Advance(uint32_t count);

  // Without chunks only decoding can tell, so that is tried after every read.
  bool HasMessage() const { return state_ == State::kDone || IsCompatibilityMode(); }
  bool IsCompatibilityMode() const { return framing_ == KivFmwCommFraming::kCompatibility; }
  bool HasReadAhead() const { return ahead_end_ != ahead_begin_; }

 private:
  enum class State { kStart, kSegmentHeader, kBody, kDone };

  KivBasResult ReadIntoMessage(uint32_t size, KivFmwAsyncRequest& request);
  void ReadAhead(KivFmwAsyncRequest& request);
  // Moves the message on as far as the bytes read ahead take it.
  KivBasResult TakeReadAhead();
  KivBasResult TakeHeader();
  KivBasResult TakeBody();
  KivBasResult BeginSegment();
  KivBasByteView Ahead() const { return {ahead_ + ahead_begin_, ahead_end_ - ahead_begin_}; }

  KivFmwCommChunkStream& message_;
  KivFmwCommFraming framing_ = KivFmwCommFraming::kCompatibility;
  State state_ = State::kStart;
  uint8_t header_[kKivFmwChunkHeaderSize] = {};
  uint8_t segments_left_ = 0;
  uint32_t body_left_ = 0;
  bool reading_ahead_ = false;
  uint8_t ahead_[kKivFmwChunkHeaderSize + kKivFmwMaxBodyWithHeader] = {};
  uint32_t ahead_begin_ = 0;
  uint32_t ahead_end_ = 0;
};
