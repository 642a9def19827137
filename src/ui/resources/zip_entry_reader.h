#pragma once

#include "base/hash/crc32.h"
#include "base/streams/seekable_stream.h"
#include "base/text/string.h"
#include "ui/resources/zip_buffered_file.h"

// minizip reads no more of an entry's name, nor looks up a longer one.
inline constexpr size_t kLongestZipName = 255;

// Where an entry's record stands in the central directory, so that it is found again without a walk.
struct KivUiZipPosition {
  uint64_t directory_offset = 0;
  uint64_t number = 0;
};

// Reads the entries of a zip file, one at a time, as a stream, through a buffer of its own. The zip file's stream must
// outlive it. Damaged data, which is also what a wrong password makes, gives BAS_E_INVALID_DATA.
class KivUiZipEntryReader final : public KivBasStream {
 public:
  ~KivUiZipEntryReader() override { Close(); }

  // Opens the entry that stood at the position in the same zip file (KivUiZipIndex finds it).
  KivBasResult OpenAt(KivBasSeekableStream& zip_file, const KivUiZipPosition& position, const char* password);

  // Stands on the first entry.
  KivBasResult OpenArchive(KivBasSeekableStream& zip_file);
  // BAS_S_NO_MORE_ITEMS after the last one.
  KivBasResult MoveNext();
  KivBasResult GetName(KivBasString& name) const;
  // The name's bytes as the zip file holds them, of at most kLongestZipName; BAS_E_BUFFER_TOO_SMALL for a longer one.
  KivBasResult GetNarrowName(KivBasStringA& name) const;
  KivBasResult GetPosition(KivUiZipPosition& position) const;
  KivBasResult OpenEntry(const char* password);

  // What the open entry says it still holds; no read goes past it.
  uint32_t GetUnreadSize() const { return unread_size_; }

  bool IsOpen() const override { return entry_is_open_; }
  bool IsAsync() const override { return false; }
  bool CanRead() const override { return true; }

  // With `done`, the end of the entry is the success BAS_S_PARTIAL_DATA with nothing read.
  KivBasResult Read(void* buffer, uint32_t size, uint32_t* done = nullptr,
                    KivBasStreamOperation* operation = nullptr) override;
  KivBasResult Write(const void*, uint32_t, uint32_t* = nullptr, KivBasStreamOperation* = nullptr) override {
    return BAS_E_NOT_SUPPORTED;
  }

 private:
  void Close();

  KivUiZipBufferedFile file_;
  void* archive_ = nullptr;
  bool entry_is_open_ = false;
  uint32_t unread_size_ = 0;
  uint32_t expected_crc_ = 0;
  BasCrc32 crc_;
};
