#include "net/http/header_block.h"

#include <algorithm>

#include "net/http/headers.h"

KivBasResult KivFmwHttpHeaderBlock::OnHeaderLine(KivBasStringViewA line) {
  if (state_ == State::kInBlock) return AddLine(line);
  // After a block comes the status line of another reply, or a trailer.
  if (state_ == State::kStatusLine || (state_ == State::kBlockEnded && line.StartsWith("HTTP/"))) {
    lines_.Clear();
    state_ = State::kInBlock;
  }
  return BAS_OK;
}

void KivFmwHttpHeaderBlock::OnBodyData() {
  if (state_ == State::kBlockEnded) state_ = State::kBody;
}

KivBasResult KivFmwHttpHeaderBlock::AddLine(KivBasStringViewA line) {
  if (line == "\r\n") {
    state_ = State::kBlockEnded;
    return BAS_OK;
  }
  if (!line.Contains(':')) return BAS_E_INVALID_DATA;
  // A line that is not a header of its own, such as one folded into the line before it, is not kept: a caller that
  // sends the headers back would send it on.
  if (!KivFmwHttpIsToken(KivFmwHttpHeaderItem(line).GetName())) return BAS_OK;
  return IsDecodedContentEncoding(line) ? BAS_OK : lines_.Insert(line);
}

bool KivFmwHttpHeaderBlock::IsDecodedContentEncoding(KivBasStringViewA line) const {
  const KivFmwHttpHeaderItem header(line);
  if (header.GetName().Trimmed() != KivFmwHttpResponseHeaderName(KivFmwHttpHeaderId::kContentEncoding)) return false;
  return std::ranges::any_of(kHttpEncodingNames, [&](const KivFmwHttpEncodingName& known) {
    return HasFlag(decoded_, known.encoding) && header.GetValue().Trimmed() == known.name;
  });
}
