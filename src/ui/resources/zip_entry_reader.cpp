#include "ui/resources/zip_entry_reader.h"

#include <minizip/unzip.h>

namespace {

constexpr size_t kLongestName = 256;
constexpr long kFailed = -1;

// minizip's file functions, over the stream that is handed to it as the opaque value.
struct KivUiZipFileFunctions {
  static KivBasSeekableStream& Stream(void* file) { return *static_cast<KivBasSeekableStream*>(file); }

  static void* Open(void* stream, const char*, int) { return stream; }
  static int Succeed(void*, void*) { return 0; }
  static uLong Write(void*, void*, const void*, uLong) { return 0; }

  static uLong Read(void*, void* file, void* buffer, uLong size) {
    uint32_t done = 0;
    return Succeeded(Stream(file).Read(buffer, size, &done)) ? done : 0;
  }

  static long Tell(void*, void* file) {
    uint64_t position = 0;
    return Succeeded(Stream(file).GetPosition(position)) ? static_cast<long>(position) : kFailed;
  }

  static long Seek(void*, void* file, uLong offset, int origin) {
    static_assert(ZLIB_FILEFUNC_SEEK_CUR == static_cast<int>(KivBasSeekOrigin::kCurrent) &&
                  ZLIB_FILEFUNC_SEEK_END == static_cast<int>(KivBasSeekOrigin::kEnd));
    return Succeeded(Stream(file).Seek(offset, static_cast<KivBasSeekOrigin>(origin))) ? 0 : kFailed;
  }

  static zlib_filefunc_def Over(KivBasSeekableStream& stream) {
    return {Open, Read, Write, Tell, Seek, Succeed, Succeed, &stream};
  }
};

KivBasResult ResultOf(int status) { return status == UNZ_OK ? BAS_OK : BAS_E_INVALID_DATA; }

}  // namespace

void KivUiZipEntryReader::Close() {
  if (archive_) unzClose(std::exchange(archive_, nullptr));
  entry_is_open_ = false;
}

KivBasResult KivUiZipEntryReader::OpenAt(KivBasSeekableStream& zip_file, const KivUiZipPosition& position,
                                         const char* password) {
  KIV_TRY(OpenArchive(zip_file));
  const unz64_file_pos remembered{position.directory_offset, position.number};
  KIV_TRY(ResultOf(unzGoToFilePos64(archive_, &remembered)));
  return OpenEntry(password);
}

KivBasResult KivUiZipEntryReader::OpenArchive(KivBasSeekableStream& zip_file) {
  Close();
  KIV_TRY(file_.Open(zip_file));
  zlib_filefunc_def functions = KivUiZipFileFunctions::Over(file_);
  archive_ = unzOpen2("", &functions);
  return archive_ ? BAS_OK : BAS_E_INVALID_DATA;
}

// After the last of 65,535 entries minizip reads on, in case the count wrapped around; what follows the directory
// there is no entry, and ends it.
KivBasResult KivUiZipEntryReader::MoveNext() {
  if (std::exchange(entry_is_open_, false)) unzCloseCurrentFile(archive_);
  unz64_file_pos here{};
  unz_global_info64 archive{};
  const bool is_last_counted = unzGetFilePos64(archive_, &here) == UNZ_OK &&
                               unzGetGlobalInfo64(archive_, &archive) == UNZ_OK &&
                               here.num_of_file + 1 == archive.number_entry;
  const int status = unzGoToNextFile(archive_);
  if (status == UNZ_END_OF_LIST_OF_FILE || (status != UNZ_OK && is_last_counted)) return BAS_S_NO_MORE_ITEMS;
  return ResultOf(status);
}

KivBasResult KivUiZipEntryReader::GetName(KivBasString& name) const {
  char narrow[kLongestName + 1] = {};
  KIV_TRY(ResultOf(unzGetCurrentFileInfo(archive_, nullptr, narrow, kLongestName, nullptr, 0, nullptr, 0)));
  return name.AssignAnsi(narrow);
}

KivBasResult KivUiZipEntryReader::GetNarrowName(KivBasStringA& name) const {
  char narrow[kLongestZipName + 1];
  unz_file_info info;
  KIV_TRY(ResultOf(unzGetCurrentFileInfo(archive_, &info, narrow, sizeof narrow, nullptr, 0, nullptr, 0)));
  if (info.size_filename > kLongestZipName) return BAS_E_BUFFER_TOO_SMALL;
  return name.Assign(narrow, info.size_filename);
}

KivBasResult KivUiZipEntryReader::GetPosition(KivUiZipPosition& position) const {
  unz64_file_pos remembered;
  KIV_TRY(ResultOf(unzGetFilePos64(archive_, &remembered)));
  position = {remembered.pos_in_zip_directory, remembered.num_of_file};
  return BAS_OK;
}

KivBasResult KivUiZipEntryReader::OpenEntry(const char* password) {
  constexpr uLong kEncrypted = 1;
  unz_file_info info;
  KIV_TRY(ResultOf(unzGetCurrentFileInfo(archive_, &info, nullptr, 0, nullptr, 0, nullptr, 0)));
  // minizip would decrypt even what is not encrypted.
  const bool decrypt = (info.flag & kEncrypted) && password && *password;
  KIV_TRY(ResultOf(unzOpenCurrentFilePassword(archive_, decrypt ? password : nullptr)));
  entry_is_open_ = true;
  unread_size_ = info.uncompressed_size;
  expected_crc_ = info.crc;
  crc_ = {};
  return BAS_OK;
}

// minizip checks the CRC only when the entry is closed, and not at all when the data ended early.
KivBasResult KivUiZipEntryReader::Read(void* buffer, uint32_t size, uint32_t* done, KivBasStreamOperation* operation) {
  if (operation) return BAS_E_NOT_SUPPORTED;
  if (!entry_is_open_) return BAS_E_NOT_INITIALIZED;
  const uint32_t count = size < unread_size_ ? size : unread_size_;
  if (unzReadCurrentFile(archive_, buffer, count) != static_cast<int>(count)) return BAS_E_INVALID_DATA;
  BasCrc32Update(crc_, {buffer, count});
  unread_size_ -= count;
  if (unread_size_ == 0 && crc_.Checksum() != expected_crc_) return BAS_E_INVALID_DATA;

  if (!done) return count == size ? BAS_OK : BAS_E_END_OF_DATA;
  *done = count;
  return count == 0 ? BAS_S_PARTIAL_DATA : BAS_OK;
}
