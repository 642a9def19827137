#include "ipc/wire/chunks.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "ipc/wire/messages.h"

namespace {

using Kind = KivFmwAsyncRequest::Kind;

constexpr uint32_t kFirstBodyRead = 64 * 1024;

void InitWrite(KivFmwAsyncRequest& request, KivBasByteView bytes) {
  request.Init(Kind::kWrite, const_cast<uint8_t*>(bytes.Data()), bytes.Size());
}

}  // namespace

KivBasResult KivFmwCommChunkWriter::Next(KivFmwAsyncRequest& request) {
  if (IsDone()) return BAS_OK;
  const KivBasByteView body = message_.WireBytes();
  if (state_ == State::kHeaderSent || framing_ == KivFmwCommFraming::kCompatibility) {
    InitWrite(request, body);
    state_ = State::kDone;
    return BAS_OK;
  }

  constexpr uint8_t kOneSegment[] = {0, 0};
  const uint64_t length = body.Size();
  const bool with_body = length <= kKivFmwMaxBodyWithHeader;
  KIV_TRY(head_.Assign(KivBasByteView(kOneSegment)));
  KIV_TRY(head_.Append(KivBasBytesOfValue(length)));
  if (with_body) KIV_TRY(head_.Append(body));
  InitWrite(request, head_);
  state_ = with_body ? State::kDone : State::kHeaderSent;
  return BAS_OK;
}

void KivFmwCommChunkReader::SetFraming(KivFmwCommFraming framing) {
  framing_ = framing;
  ahead_begin_ = ahead_end_ = 0;
}

KivBasResult KivFmwCommChunkReader::Next(KivFmwAsyncRequest& request) {
  if (state_ == State::kStart) message_.Reset();
  if (IsCompatibilityMode()) {
    return ReadIntoMessage(state_ == State::kStart ? sizeof(KivFmwCommMessageType) : 1, request);
  }
  reading_ahead_ = false;
  KIV_TRY(TakeReadAhead());
  if (state_ == State::kDone) {
    request.Init(Kind::kRead);
    return BAS_OK;
  }
  if (state_ != State::kBody) {
    ReadAhead(request);
    return BAS_OK;
  }

  const uint32_t size = std::min(body_left_, std::max<uint32_t>(kFirstBodyRead, message_.WireBytes().Size()));
  KIV_TRY(ReadIntoMessage(size, request));
  body_left_ -= size;
  return BAS_OK;
}

KivBasResult KivFmwCommChunkReader::ReadIntoMessage(uint32_t size, KivFmwAsyncRequest& request) {
  uint8_t* room = nullptr;
  KIV_TRY(message_.Extend(size, room));
  request.Init(Kind::kRead, room, size);
  return BAS_OK;
}

// What is left of the bytes read ahead is less than a header, so it moves to the front.
void KivFmwCommChunkReader::ReadAhead(KivFmwAsyncRequest& request) {
  const KivBasByteView left = Ahead();
  std::memmove(ahead_, left.Data(), left.Size());
  ahead_begin_ = 0;
  ahead_end_ = left.Size();
  request.Init(Kind::kRead, ahead_ + ahead_end_, sizeof(ahead_) - ahead_end_);
  request.any_amount = true;
  reading_ahead_ = true;
}

KivBasResult KivFmwCommChunkReader::Advance(uint32_t count) {
  if (IsCompatibilityMode()) {
    state_ = State::kBody;
    return BAS_OK;
  }
  if (std::exchange(reading_ahead_, false)) ahead_end_ += std::min<uint32_t>(count, sizeof(ahead_) - ahead_end_);
  return TakeReadAhead();
}

KivBasResult KivFmwCommChunkReader::TakeReadAhead() {
  for (;;) {
    if (state_ == State::kStart || state_ == State::kSegmentHeader) {
      const uint32_t size = state_ == State::kStart ? kKivFmwChunkHeaderSize : kKivFmwSegmentHeaderSize;
      if (Ahead().Size() < size) return BAS_OK;
      KIV_TRY(TakeHeader());
    }
    if (state_ != State::kBody) return BAS_OK;
    KIV_TRY(TakeBody());
    if (body_left_ != 0) return BAS_OK;
    if (segments_left_ == 0) {
      state_ = State::kDone;
      return BAS_OK;
    }
    --segments_left_;
    state_ = State::kSegmentHeader;
  }
}

KivBasResult KivFmwCommChunkReader::TakeHeader() {
  const bool first = state_ == State::kStart;
  const uint32_t size = first ? kKivFmwChunkHeaderSize : kKivFmwSegmentHeaderSize;
  std::memcpy(first ? header_ : header_ + 1, ahead_ + ahead_begin_, size);
  ahead_begin_ += size;
  if (first) segments_left_ = header_[0];
  KIV_TRY(BeginSegment());
  state_ = State::kBody;
  return BAS_OK;
}

// Only as much of the body as has come is copied.
KivBasResult KivFmwCommChunkReader::TakeBody() {
  const KivBasByteView part = Ahead().Mid(0, body_left_);
  if (part.IsEmpty()) return BAS_OK;
  uint8_t* room = nullptr;
  KIV_TRY(message_.Extend(part.Size(), room));
  std::memcpy(room, part.Data(), part.Size());
  ahead_begin_ += part.Size();
  body_left_ -= part.Size();
  return BAS_OK;
}

KivBasResult KivFmwCommChunkReader::BeginSegment() {
  KivBasByteReader reader(KivBasByteView(header_).Mid(1));
  uint8_t reserved = 0;
  KIV_TRY(reader.Read(reserved));
  KIV_TRY(KivFmwReadLength(reader, body_left_));
  return reserved != 0 && body_left_ != 0 ? BAS_E_INVALID_DATA : BAS_OK;
}
