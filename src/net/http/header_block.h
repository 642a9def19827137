#pragma once

#include <optional>

#include "base/containers/header_line_set.h"
#include "net/http/options.h"

// Keeps the last block of the header lines that libcurl delivers for one transfer, on that transfer's thread.
class KivFmwHttpHeaderBlock {
 public:
  // A Content-Encoding line that names one of these is dropped, since the body arrives decoded.
  explicit KivFmwHttpHeaderBlock(KivFmwHttpEncodings decoded) : decoded_(decoded) {}

  // A line without a colon inside a block gives HTTP_E_MALFORMED_HEADER, one whose name is not a token is dropped, and
  // a Content-Length that contradicts itself or one before it gives HTTP_E_MALFORMED_LENGTH.
  KivBasResult OnHeaderLine(KivBasStringViewA line);
  void OnBodyData();

  const KivBasStringSetA& lines() const { return lines_; }
  // Until then libcurl reads header lines.
  bool HasBodyBegun() const { return state_ == State::kBody; }

 private:
  enum class State { kStatusLine, kInBlock, kBlockEnded, kBody };

  KivBasResult AddLine(KivBasStringViewA line);
  KivBasResult CheckLength(KivBasStringViewA value);
  bool IsDecodedContentEncoding(KivBasStringViewA line) const;

  KivFmwHttpEncodings decoded_;
  State state_ = State::kStatusLine;
  KivBasStringSetA lines_;
  std::optional<int64_t> length_;  // Of this block.
};
