#pragma once

#include "base/hash/crc32.h"
#include "base/streams/seekable_stream.h"
#include "base/text/string.h"

// Reads the entries of a zip file, one at a time, as a stream. The zip file's stream must outlive it and have no other
// user meanwhile. Damaged data, which is also what a wrong password makes, gives BAS_E_INVALID_DATA.
class KivUiZipEntryReader final : public KivBasStream {
 public:
  ~KivUiZipEntryReader() override { Close(); }

  // Opens one entry. The name is compared without case; BAS_E_PATH_NOT_FOUND when there is no such entry.
  KivBasResult Open(KivBasSeekableStream& zip_file, KivBasStringView name, const char* password);

  // Stands on the first entry.
  KivBasResult OpenArchive(KivBasSeekableStream& zip_file);
  // BAS_S_NO_MORE_ITEMS after the last one.
  KivBasResult MoveNext();
  KivBasResult GetName(KivBasString& name) const;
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

  void* archive_ = nullptr;
  bool entry_is_open_ = false;
  uint32_t unread_size_ = 0;
  uint32_t expected_crc_ = 0;
  BasCrc32 crc_;
};
