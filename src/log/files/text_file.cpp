#include "log/files/text_file.h"

#include "base/native/ntdll_files.h"
#include "log/files/shared_file.h"

namespace {

constexpr uint8_t kUtf8Mark[] = {0xEF, 0xBB, 0xBF};
constexpr uint8_t kUtf16Mark[] = {0xFF, 0xFE};
constexpr KivBasStringView kLineEnd = L"\r\n";

// Not every system finds the end of a file and writes there in one step, so writers take turns. They lock a byte far
// past the end, where it is in no reader's way. A file that cannot be locked is written all the same.
class TurnToAppend {
 public:
  explicit TurnToAppend(HANDLE file) : file_(file) {
    place_.OffsetHigh = kFarOffsetHigh;
    locked_ = LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &place_);
  }
  TurnToAppend(const TurnToAppend&) = delete;
  TurnToAppend& operator=(const TurnToAppend&) = delete;
  ~TurnToAppend() {
    if (locked_) UnlockFileEx(file_, 0, 1, 0, &place_);
  }

 private:
  static constexpr DWORD kFarOffsetHigh = 0x40000000;

  HANDLE file_;
  OVERLAPPED place_{};
  bool locked_ = false;
};

}  // namespace

KivBasResult KivLogTextFile::Open(KivBasStringView path, Sharing sharing) {
  KIV_TRY(Close());
  const ULONG share = sharing == Sharing::kAlsoRename ? FILE_SHARE_ALL : FILE_SHARE_READ_WRITE;
  KIV_TRY(LogOpenSharedFile(path, GENERIC_READ | GENERIC_WRITE, share, handle_));
  DetectEncoding();
  return BAS_OK;
}

void KivLogTextFile::DetectEncoding() {
  constexpr LARGE_INTEGER kStart{};
  uint8_t first[sizeof kUtf16Mark] = {};
  IO_STATUS_BLOCK io_status{};
  ZwReadFile(handle_.Get(), nullptr, nullptr, nullptr, &io_status, first, sizeof first, &kStart, nullptr);
  is_utf16_ = KivBasByteView(first).Equals(kUtf16Mark);
}

KivBasResult KivLogTextFile::WriteBom() {
  const TurnToAppend turn(handle_.Get());
  uint64_t size = 0;
  KIV_TRY(GetSize(size));
  if (size != 0) return BAS_OK;
  return is_utf16_ ? WriteAtEnd(kUtf16Mark) : WriteAtEnd(kUtf8Mark);
}

KivBasResult KivLogTextFile::WriteLine(KivBasStringView text) {
  KIV_TRY(line_.Concat(text, kLineEnd));
  if (!is_utf16_) KIV_TRY(utf8_line_.AssignUtf8FromWide(line_));
  const TurnToAppend turn(handle_.Get());
  return WriteAtEnd(is_utf16_ ? KivBasBytesOf(line_) : KivBasBytesOf(utf8_line_));
}

KivBasResult KivLogTextFile::WriteAtEnd(KivBasByteView bytes) {
  constexpr LARGE_INTEGER kEnd{.QuadPart = -1};
  IO_STATUS_BLOCK io_status{};
  return NtResult(
      ZwWriteFile(handle_.Get(), nullptr, nullptr, nullptr, &io_status, bytes.Data(), bytes.Size(), &kEnd, nullptr));
}

KivBasResult KivLogTextFile::Flush() {
  IO_STATUS_BLOCK io_status{};
  return NtResult(ZwFlushBuffersFile(handle_.Get(), &io_status));
}

KivBasResult KivLogTextFile::Truncate() {
  KIV_TRY(NtResult(BasSetFileInformation(handle_.Get(), FileEndOfFileInformation, FILE_END_OF_FILE_INFORMATION{0})));
  // With its mark gone, everybody who opens the file takes it for UTF-8.
  is_utf16_ = false;
  return BAS_OK;
}

KivBasResult KivLogTextFile::GetSize(uint64_t& size) const {
  FILE_STANDARD_INFORMATION information;
  KIV_TRY(NtResult(BasQueryFileInformation(handle_.Get(), FileStandardInformation, information)));
  size = information.EndOfFile;
  return BAS_OK;
}
