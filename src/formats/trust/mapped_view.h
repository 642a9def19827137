#pragma once

#include "base/containers/byte_view.h"
#include "base/streams/seekable_stream.h"

enum class KivFmwMapMode { kExact, kShrinkOnFailure };

// A movable window on a stream, which must outlive it. Over a memory stream it points into the stream's own bytes. Any
// other stream is read into a buffer, so that a failing disk is a result and not a fault. One thread at a time uses it.
class KivFmwMappedView {
 public:
  static constexpr uint32_t kSmallestWindow = 0x10000;
  static constexpr uint32_t kLargestWindow = 0x8000000;

  KivFmwMappedView() = default;
  explicit KivFmwMappedView(KivBasSeekableStream& source) : source_(&source) {}

  void Attach(KivBasSeekableStream& source);
  void Reset();

  // The window may be longer than asked, and is shorter at the end of the stream or beyond kLargestWindow. A size of 0
  // is kSmallestWindow. An offset at or beyond the end gives BAS_E_END_OF_DATA. After BAS_E_READ_FAULT the window is
  // empty; other failures leave it as it was.
  KivBasResult Map(uint64_t offset, uint32_t size, KivFmwMapMode mode = KivFmwMapMode::kExact);
  KivBasResult MapNext(uint32_t size) { return Map(offset_ + available(), size); }
  // Exactly these bytes, or BAS_E_END_OF_DATA.
  KivBasResult MapExactly(uint64_t offset, uint32_t size, KivBasByteView& bytes);

  // From the offset last asked for to the end of the window. Valid until the window moves.
  KivBasByteView bytes() const { return window_.Mid(static_cast<size_t>(offset_ - window_offset_)); }
  const uint8_t* data() const { return bytes().Data(); }
  uint32_t available() const { return bytes().Size(); }
  uint64_t offset() const { return offset_; }
  KivBasSeekableStream* source() const { return source_; }

 private:
  bool Holds(uint64_t offset, uint32_t size) const;
  KivBasResult MoveWindow(uint64_t offset, uint32_t size);
  KivBasResult ReadWindow(uint64_t offset, uint32_t size);

  KivBasSeekableStream* source_ = nullptr;
  KivBasByteVector buffer_;
  KivBasByteView window_;
  uint64_t window_offset_ = 0;
  uint64_t offset_ = 0;
  bool at_end_ = false;
};
