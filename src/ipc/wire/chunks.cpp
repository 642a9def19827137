#include "ipc/wire/chunks.h"

#include <algorithm>

#include "ipc/wire/messages.h"

namespace {

using Kind = KivFmwAsyncRequest::Kind;

// Up to this size a copy costs less than a write of the header's own, which also wakes the peer a second time.
constexpr uint32_t kMaxBodyWithHeader = 4096;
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
  const bool with_body = length <= kMaxBodyWithHeader;
  KIV_TRY(head_.Assign(KivBasByteView(kOneSegment)));
  KIV_TRY(head_.Append(KivBasBytesOfValue(length)));
  if (with_body) KIV_TRY(head_.Append(body));
  InitWrite(request, head_);
  state_ = with_body ? State::kDone : State::kHeaderSent;
  return BAS_OK;
}

KivBasResult KivFmwCommChunkReader::Next(KivFmwAsyncRequest& request) {
  if (state_ == State::kStart) message_.Reset();
  if (IsCompatibilityMode()) {
    return ReadIntoMessage(state_ == State::kStart ? sizeof(KivFmwCommMessageType) : 1, request);
  }
  if (state_ == State::kStart) request.Init(Kind::kRead, header_, kKivFmwChunkHeaderSize);
  if (state_ == State::kSegmentHeader) request.Init(Kind::kRead, header_ + 1, kKivFmwSegmentHeaderSize);
  if (state_ != State::kBody) return BAS_OK;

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

KivBasResult KivFmwCommChunkReader::Advance() {
  if (IsCompatibilityMode()) {
    state_ = State::kBody;
    return BAS_OK;
  }
  if (state_ == State::kStart) segments_left_ = header_[0];
  if (state_ == State::kStart || state_ == State::kSegmentHeader) KIV_TRY(BeginSegment());

  if (body_left_ != 0) {
    state_ = State::kBody;
  } else if (segments_left_ != 0) {
    --segments_left_;
    state_ = State::kSegmentHeader;
  } else {
    state_ = State::kDone;
  }
  return BAS_OK;
}

KivBasResult KivFmwCommChunkReader::BeginSegment() {
  KivBasByteReader reader(KivBasByteView(header_).Mid(1));
  uint8_t reserved = 0;
  KIV_TRY(reader.Read(reserved));
  KIV_TRY(KivFmwReadLength(reader, body_left_));
  return reserved != 0 && body_left_ != 0 ? BAS_E_INVALID_DATA : BAS_OK;
}
