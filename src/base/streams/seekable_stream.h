#pragma once

#include "base/streams/stream.h"
#include "base/streams/stream_view.h"

enum class KivBasSeekOrigin : uint32_t { kBegin, kCurrent, kEnd };

// A stream with random access. Read and Write work at the position and move it, unless they fail; ReadAt and WriteAt
// leave it alone. The position may lie beyond the end.
class KivBasSeekableStream : public KivBasStream {
 public:
  KivBasResult Read(void* buffer, uint32_t size, uint32_t* done = nullptr,
                    KivBasStreamOperation* operation = nullptr) override;
  KivBasResult Write(const void* data, uint32_t size, uint32_t* done = nullptr,
                     KivBasStreamOperation* operation = nullptr) override;

  virtual KivBasResult ReadAt(int64_t offset, void* buffer, uint32_t size, uint32_t* done = nullptr,
                              KivBasStreamOperation* operation = nullptr) = 0;
  virtual KivBasResult WriteAt(int64_t offset, const void* data, uint32_t size, uint32_t* done = nullptr,
                               KivBasStreamOperation* operation = nullptr) = 0;

  virtual KivBasResult GetPosition(uint64_t& position);
  virtual KivBasResult Seek(int64_t offset, KivBasSeekOrigin origin = KivBasSeekOrigin::kBegin);
  virtual KivBasResult GetSize(uint64_t& size) = 0;
  virtual KivBasResult SetSize(uint64_t size) = 0;

  // A size of 0 maps as much as the stream will. The view may be shorter than asked; an offset at or beyond the end
  // gives BAS_E_END_OF_DATA.
  virtual KivBasResult MapView(uint64_t offset, uint32_t size, KivBasViewAccess access,
                               KivBasStreamViewHolder& view) = 0;

 protected:
  int64_t position_ = 0;
};

// Releases the view held, then maps the new range. A view shorter than asked comes with BAS_S_PARTIAL_DATA.
KivBasResult BasStreamRemapView(KivBasSeekableStream& stream, uint64_t offset, uint32_t size, KivBasViewAccess access,
                                KivBasStreamViewHolder& view);
