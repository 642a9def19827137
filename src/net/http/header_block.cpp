#include "net/http/header_block.h"

#include <algorithm>

#include "net/http/headers.h"
#include "net/http/results.h"

KivBasResult KivFmwHttpHeaderBlock::OnHeaderLine(KivBasStringViewA line) {
  if (state_ == State::kInBlock) return AddLine(line);
  // After a block comes the status line of another reply, or a trailer.
  if (state_ == State::kStatusLine || (state_ == State::kBlockEnded && line.StartsWith("HTTP/"))) {
    lines_.Clear();
    length_.reset();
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
  if (!line.Contains(':')) return HTTP_E_MALFORMED_HEADER;
  // A line that is not a header of its own, such as one folded into the line before it, is not kept: a caller that
  // sends the headers back would send it on.
  const KivFmwHttpHeaderItem header(line);
  if (!KivFmwHttpIsToken(header.GetName())) return BAS_OK;
  if (KivFmwHttpIsHeaderNamed(header.GetName(), KivFmwHttpResponseHeaderName(KivFmwHttpHeaderId::kContentLength)))
    KIV_TRY(CheckLength(header.GetValue()));
  return IsDecodedContentEncoding(line) ? BAS_OK : lines_.Insert(line);
}

// A list of the same length again is still one length; libcurl would take the first of two, and read a length beyond
// 63 bits as none, so that a reply cut short would pass as whole.
KivBasResult KivFmwHttpHeaderBlock::CheckLength(KivBasStringViewA value) {
  bool has_length = false;
  for (size_t start = 0; start <= value.Length();) {
    const size_t comma = std::min(value.FindChar(',', start), value.Length());
    const KivBasStringViewA element = value.Mid(start, comma - start);
    start = comma + 1;
    int64_t length = 0;
    if (element.Trimmed().IsEmpty()) continue;
    if (Failed(KivFmwHttpParseDecimalA(element, length))) return HTTP_E_MALFORMED_LENGTH;
    if (length_.value_or(length) != length) return HTTP_E_MALFORMED_LENGTH;
    length_ = length;
    has_length = true;
  }
  return has_length ? BAS_OK : HTTP_E_MALFORMED_LENGTH;
}

bool KivFmwHttpHeaderBlock::IsDecodedContentEncoding(KivBasStringViewA line) const {
  const KivFmwHttpHeaderItem header(line);
  if (header.GetName().Trimmed() != KivFmwHttpResponseHeaderName(KivFmwHttpHeaderId::kContentEncoding)) return false;
  return std::ranges::any_of(kHttpEncodingNames, [&](const KivFmwHttpEncodingName& known) {
    return HasFlag(decoded_, known.encoding) && header.GetValue().Trimmed() == known.name;
  });
}
