#include "system/files/file_stream.h"

#include <algorithm>
#include <iterator>

#include "system/files/open_file.h"
#include "system/security/security_descriptor.h"
#include "system/startup/base_init.h"

namespace {

constexpr uint32_t kMaxViewLength = 128 * 1024 * 1024;
constexpr ACCESS_MASK kAppendOnly = FILE_GENERIC_WRITE & ~FILE_WRITE_DATA;

ULONG NtDisposition(KivBasFileDisposition disposition) {
  constexpr ULONG kByDisposition[] = {FILE_CREATE,  FILE_OVERWRITE_IF, FILE_OPEN,
                                      FILE_OPEN_IF, FILE_OVERWRITE,    FILE_OPEN_IF};
  const auto index = static_cast<size_t>(disposition);
  return index < std::size(kByDisposition) ? kByDisposition[index] : FILE_SUPERSEDE;
}

ACCESS_MASK NtAccess(KivBasFileDisposition disposition, KivBasFileAccess access, KivBasFileOptions options) {
  ACCESS_MASK mask = SYNCHRONIZE;
  if (HasFlag(access, KivBasFileAccess::kRead)) mask |= GENERIC_READ;
  if (HasFlag(access, KivBasFileAccess::kWrite))
    mask |= disposition == KivBasFileDisposition::kAppend ? kAppendOnly : GENERIC_WRITE;
  if (HasFlag(options, KivBasFileOptions::kDeleteOnClose)) mask |= DELETE;
  return mask;
}

ULONG NtOptions(KivBasFileOptions options) {
  ULONG bits = HasFlag(options, KivBasFileOptions::kAsync) ? 0 : FILE_SYNCHRONOUS_IO_NONALERT;
  if (HasFlag(options, KivBasFileOptions::kDeleteOnClose)) bits |= FILE_DELETE_ON_CLOSE;
  if (HasFlag(options, KivBasFileOptions::kRandomAccess)) bits |= FILE_RANDOM_ACCESS;
  if (HasFlag(options, KivBasFileOptions::kSequential)) bits |= FILE_SEQUENTIAL_ONLY;
  return bits;
}

// The range to map for a view, on the system's boundaries. The offset lies inside the file.
KivBasMapping PlanMapping(uint64_t offset, uint32_t size, uint64_t file_size, const KivBasSystemBasics& basics) {
  const uint64_t start = offset - offset % basics.allocation_granularity;
  const uint64_t wanted = offset - start + (size == 0 ? kMaxViewLength : size);
  const uint64_t whole_pages = (wanted + basics.page_size - 1) / basics.page_size * basics.page_size;
  const auto length = static_cast<uint32_t>(std::min<uint64_t>({whole_pages, kMaxViewLength, file_size - start}));
  return {.start = start, .length = length, .reaches_end = start + length == file_size};
}

}  // namespace

class KivBasFileStream::View : public KivBasStreamView {
 public:
  View(KivBasFileStream& stream, const KivBasMapping& mapping, uint64_t offset, uint32_t size, KivBasViewAccess access)
      : KivBasStreamView(mapping, offset, size, access), stream_(stream) {
    ++stream_.view_count_;
  }

  KivBasResult Flush() override {
    void* base = mapping().base;
    SIZE_T length = mapping().length;
    IO_STATUS_BLOCK io_status{};
    const NTSTATUS status = ZwFlushVirtualMemory(NtCurrentProcess(), &base, &length, &io_status);
    return status == STATUS_NOT_MAPPED_DATA ? BAS_OK : NtResult(status);
  }

  KivBasResult Unmap() override {
    KIV_TRY(NtResult(ZwUnmapViewOfSection(NtCurrentProcess(), mapping().base)));
    if (--stream_.view_count_ == 0) (void)stream_.CloseSection();
    return BAS_OK;
  }

 private:
  KivBasFileStream& stream_;
};

KivBasResult KivBasFileStream::Open(KivBasStringView path, KivBasFileDisposition disposition, KivBasFileAccess access,
                                    KivBasFileShare share, KivBasFileOptions options,
                                    KivBasSecurityDescriptor* security) {
  (void)Close();
  SECURITY_DESCRIPTOR* descriptor = nullptr;
  if (security) KIV_TRY(security->GetSize(descriptor));

  KIV_TRY(KivBasOpenFile(path,
                         {.access = NtAccess(disposition, access, options),
                          .share = static_cast<ULONG>(share) & FILE_SHARE_ALL,
                          .disposition = NtDisposition(disposition),
                          .options = NtOptions(options),
                          .attributes = FILE_ATTRIBUTE_NORMAL,
                          .security_descriptor = descriptor},
                         file_));
  access_ = access;
  async_ = HasFlag(options, KivBasFileOptions::kAsync);
  size_cacheable_ = !HasFlag(access, KivBasFileAccess::kWrite) && !HasFlag(share, KivBasFileShare::kWrite) &&
                    !HasFlag(options, KivBasFileOptions::kDeleteOnClose);
  return BAS_OK;
}

KivBasResult KivBasFileStream::OpenForReading(KivBasStringView path) {
  return Open(path, KivBasFileDisposition::kOpenExisting, KivBasFileAccess::kRead, KivBasFileShare::kRead);
}

KivBasResult KivBasFileStream::CreateForWriting(KivBasStringView path) {
  return Open(path, KivBasFileDisposition::kCreateAlways, KivBasFileAccess::kWrite, KivBasFileShare::kRead);
}

void KivBasFileStream::Adopt(KivBasHandle file, KivBasFileAccess access) {
  (void)Close();
  file_ = std::move(file);
  access_ = access;
  async_ = false;
}

KivBasResult KivBasFileStream::ReadAt(int64_t offset, void* buffer, uint32_t size, uint32_t* done,
                                      KivBasStreamOperation*) {
  if (done) *done = 0;
  if (offset < 0) return BAS_E_INVALIDARG;

  const LARGE_INTEGER at{.QuadPart = offset};
  IO_STATUS_BLOCK io_status{};
  const NTSTATUS status = BasCompleteIo(
      handle(), ZwReadFile(handle(), nullptr, nullptr, nullptr, &io_status, buffer, size, &at, nullptr), io_status);
  if (status == STATUS_END_OF_FILE) return BAS_E_END_OF_DATA;
  KIV_TRY(NtResult(status));

  if (done) *done = io_status.Information;
  if (io_status.Information == size) return BAS_OK;
  return done && *done != 0 ? BAS_S_PARTIAL_DATA : BAS_E_END_OF_DATA;
}

KivBasResult KivBasFileStream::WriteAt(int64_t offset, const void* data, uint32_t size, uint32_t* done,
                                       KivBasStreamOperation*) {
  const LARGE_INTEGER at{.QuadPart = offset};
  IO_STATUS_BLOCK io_status{};
  const NTSTATUS status = BasCompleteIo(
      handle(), ZwWriteFile(handle(), nullptr, nullptr, nullptr, &io_status, data, size, &at, nullptr), io_status);
  if (done) *done = io_status.Information;
  KIV_TRY(NtResult(status));

  if (size_known_) CacheSize(std::max<uint64_t>(cached_size_, offset + io_status.Information));
  return done || io_status.Information == size ? BAS_OK : BAS_E_WRITE_FAULT;
}

KivBasResult KivBasFileStream::GetSize(uint64_t& size) {
  if (size_cacheable_ && size_known_) {
    size = cached_size_;
    return BAS_OK;
  }
  FILE_STANDARD_INFORMATION information{};
  KIV_TRY(NtResult(BasQueryFileInformation(handle(), FileStandardInformation, information)));
  size = information.EndOfFile;
  CacheSize(size);
  return BAS_OK;
}

KivBasResult KivBasFileStream::SetSize(uint64_t size) {
  KIV_TRY(NtResult(BasSetFileInformation(handle(), FileEndOfFileInformation, FILE_END_OF_FILE_INFORMATION{size})));
  CacheSize(size);
  return BAS_OK;
}

KivBasResult KivBasFileStream::MapView(uint64_t offset, uint32_t size, KivBasViewAccess access,
                                       KivBasStreamViewHolder& view) {
  const KivBasSystemBasics& basics = KivBasGetSystemBasics();
  if (basics.page_size == 0) return BAS_E_NOT_INITIALIZED;
  uint64_t file_size = 0;
  KIV_TRY(GetSize(file_size));
  if (offset >= file_size) return BAS_E_END_OF_DATA;

  KivBasMapping mapping = PlanMapping(offset, size, file_size, basics);
  KIV_TRY(EnsureSectionReaches(mapping.start + mapping.length));

  void* base = nullptr;
  LARGE_INTEGER start{.QuadPart = static_cast<LONGLONG>(mapping.start)};
  SIZE_T length = mapping.length;
  KIV_TRY(NtResult(ZwMapViewOfSection(section_.Get(), NtCurrentProcess(), &base, 0, 0, &start, &length, ViewUnmap, 0,
                                      PageProtection())));
  mapping.base = static_cast<uint8_t*>(base);

  auto* const mapped = new (std::nothrow) View(*this, mapping, offset, size, access);
  if (!mapped) ZwUnmapViewOfSection(NtCurrentProcess(), base);
  return view.Attach(mapped);
}

KivBasResult KivBasFileStream::Close() {
  const KivBasResult section_closed = CloseSection();
  const KivBasResult file_closed = KivBasHandle(std::move(file_)).Close();
  position_ = 0;
  size_cacheable_ = false;
  size_known_ = false;
  return Failed(file_closed) ? file_closed : section_closed;
}

void KivBasFileStream::CacheSize(uint64_t size) {
  if (!size_cacheable_) return;
  cached_size_ = size;
  size_known_ = true;
}

// A section keeps the size that the file had when it was made, so one that has grown needs a new one.
KivBasResult KivBasFileStream::EnsureSectionReaches(uint64_t end) {
  if (section_ && end <= section_size_) return BAS_OK;
  (void)CloseSection();

  uint64_t file_size = 0;
  KIV_TRY(GetSize(file_size));
  KIV_TRY(NtResult(ZwCreateSection(section_.Receive(), SECTION_ALL_ACCESS, nullptr, nullptr, PageProtection(),
                                   SEC_COMMIT, handle())));
  section_size_ = file_size;
  return BAS_OK;
}

KivBasResult KivBasFileStream::CloseSection() {
  section_size_ = 0;
  return KivBasHandle(std::move(section_)).Close();
}
