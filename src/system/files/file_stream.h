#pragma once

#include "base/enum_flags.h"
#include "base/native/handle.h"
#include "base/streams/seekable_stream.h"
#include "base/text/string_view.h"

class KivBasSecurityDescriptor;

enum class KivBasFileDisposition : uint32_t {
  kCreateNew,
  kCreateAlways,
  kOpenExisting,
  kOpenAlways,
  kTruncateExisting,
  kAppend,  // Creates a missing file; every write goes to the end.
  kSupersede,
};

enum class KivBasFileAccess : uint32_t { kNone = 0, kRead = 1, kWrite = 2, kReadWrite = 3 };
KIV_ENUM_FLAGS(KivBasFileAccess);

enum class KivBasFileShare : uint32_t { kNone = 0, kRead = 1, kWrite = 2, kReadWrite = 3, kDelete = 4, kAll = 7 };
KIV_ENUM_FLAGS(KivBasFileShare);

enum class KivBasFileOptions : uint32_t {
  kNone = 0,
  kDeleteOnClose = 1,
  kAsync = 2,
  kRandomAccess = 4,
  kSequential = 8,
};
KIV_ENUM_FLAGS(KivBasFileOptions);

// A stream over a file, which it closes when it ends. One thread uses it at a time. Its views stay mapped after Close
// and must be released before the stream is destroyed.
class KivBasFileStream : public KivBasSeekableStream {
 public:
  // Closes what was open; after a failure the stream is closed.
  KivBasResult Open(KivBasStringView path, KivBasFileDisposition disposition, KivBasFileAccess access,
                    KivBasFileShare share, KivBasFileOptions options = KivBasFileOptions::kNone,
                    KivBasSecurityDescriptor* security = nullptr);

  // The two usual forms: an existing file, and a new or emptied one. Others may read it meanwhile.
  KivBasResult OpenForReading(KivBasStringView path);
  KivBasResult CreateForWriting(KivBasStringView path);

  // Takes over a file that was opened elsewhere, for synchronous use, with that access.
  void Adopt(KivBasHandle file, KivBasFileAccess access);

  HANDLE handle() const { return file_.Get(); }

  bool IsOpen() const override { return file_ || section_; }
  bool IsAsync() const override { return async_; }
  bool CanRead() const override { return IsOpen() && HasFlag(access_, KivBasFileAccess::kRead); }
  bool CanWrite() const override { return IsOpen() && HasFlag(access_, KivBasFileAccess::kWrite); }

  // Both wait for their request, also on a file that was opened with kAsync.
  KivBasResult ReadAt(int64_t offset, void* buffer, uint32_t size, uint32_t* done = nullptr,
                      KivBasStreamOperation* operation = nullptr) override;
  KivBasResult WriteAt(int64_t offset, const void* data, uint32_t size, uint32_t* done = nullptr,
                       KivBasStreamOperation* operation = nullptr) override;

  KivBasResult GetSize(uint64_t& size) override;
  KivBasResult SetSize(uint64_t size) override;

  // No view is longer than 128 MiB.
  KivBasResult MapView(uint64_t offset, uint32_t size, KivBasViewAccess access, KivBasStreamViewHolder& view) override;

  virtual KivBasResult Close();

 protected:
  KivBasHandle file_;
  KivBasHandle section_;
  KivBasFileAccess access_ = KivBasFileAccess::kNone;
  bool async_ = false;
  bool size_cacheable_ = false;  // Nobody, not even this stream, can change the size.
  bool size_known_ = false;
  uint64_t cached_size_ = 0;
  uint64_t section_size_ = 0;
  uint32_t view_count_ = 0;

 private:
  class View;

  ULONG PageProtection() const { return CanWrite() ? PAGE_READWRITE : PAGE_READONLY; }
  void CacheSize(uint64_t size);
  KivBasResult EnsureSectionReaches(uint64_t end);
  KivBasResult CloseSection();
};

// A file stream that can be handed to another process, its handles travelling beside the bytes.
class KivBasSerializableFileStream : public KivBasFileStream {
 public:
  bool CanSerialize(uint32_t /*context*/) const override { return true; }
  KivBasResult Serialize(KivBasStream& out, KivBasHandleTransfer& handles, uint32_t context) override;

  // For a new stream. The position is not carried over.
  KivBasResult Deserialize(KivBasStream& in, KivBasHandleTransfer& handles, uint32_t context) override;

 private:
  uint64_t reserved_ = 0;
};
