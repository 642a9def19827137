#include "system/files/whole_file.h"

#include "base/native/counted_string.h"
#include "base/outcomes.h"
#include "system/files/open_file.h"
#include "system/files/rename_onto.h"
#include "system/files/temp_names.h"

namespace {

constexpr ULONG kDataOptions = FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT;

// An own file that may be replaced: neither a link nor a file with another name.
KivBasResult CheckTarget(const KivBasCheckedFolder& folder, KivBasStringView name) {
  KivBasHandle target;
  KIV_TRY(folder.OpenEntry(name, {.access = FILE_READ_ATTRIBUTES | SYNCHRONIZE, .options = kDataOptions}, target));
  FILE_STANDARD_INFORMATION standard{};
  return KivBasRefuseShared(target.Get(), standard);
}

}  // namespace

KivBasResult KivBasWholeFile::Begin(KivBasStringView path, KivBasIfExists if_exists, KivBasStringView base,
                                    uint64_t size, KivBasStandsIn stands_in) {
  Discard();
  KivBasString name;
  KIV_TRY(own_folder_.OpenFolderOf(path, name, base));
  return Begin(own_folder_, name, if_exists, size, stands_in);
}

KivBasResult KivBasWholeFile::Begin(const KivBasCheckedFolder& folder, KivBasStringView name, KivBasIfExists if_exists,
                                    uint64_t size, KivBasStandsIn stands_in) {
  Discard();
  KIV_TRY(name_.Assign(name));
  if_exists_ = if_exists;
  stands_in_ = stands_in;
  flushed_ = false;
  // In a folder that no one uses yet no reader can see a part, and whatever fails is deleted as a temporary file
  // would be: the file is written under its own name, which spares a second new name and a rename.
  if (folder.IsNew()) {
    const KivBasResult created = Create(folder, name_, size);
    direct_ = Succeeded(created);
    if (direct_ || created != BAS_E_ALREADY_EXISTS) return created;
    if (if_exists == KivBasIfExists::kFail) return created;
  }
  // With kFail nothing is written for a target that is there. Whether one that is there may be replaced is asked only
  // when the rename meets it: each lookup of a new name reads the whole folder on some systems.
  if (if_exists == KivBasIfExists::kFail) {
    KivBasFileBasicInfo info;
    const KivBasResult found = folder.QueryEntry(name, info);
    if (!KivBasIsNotThere(found)) return Failed(found) ? found : BAS_E_ALREADY_EXISTS;
  }
  KivBasString temporary;
  KIV_TRY(KivBasTempFileNameToBuffer(temporary));
  return Create(folder, temporary, size);
}

KivBasResult KivBasWholeFile::Create(const KivBasCheckedFolder& folder, KivBasStringView name, uint64_t size) {
  UNICODE_STRING counted;
  KIV_TRY(BasCountedStringOf(name, counted));
  const LARGE_INTEGER allocation{.QuadPart = static_cast<LONGLONG>(size)};
  // A new name opens nothing that was there, so there is no link to follow.
  const KivBasOpenRequest request{
      .access = GENERIC_READ | GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
      .share = 0,
      .disposition = FILE_CREATE,
      .options = kDataOptions | FILE_SEQUENTIAL_ONLY,
      .attributes = FILE_ATTRIBUTE_NORMAL,
      .allocation_size = size != 0 ? &allocation : nullptr};
  KivBasHandle file;
  KIV_TRY(NtResult(KivBasOpenNtFile(folder.handle(), counted, request, file)));
  stream_.Adopt(std::move(file), KivBasFileAccess::kReadWrite);
  folder_ = &folder;
  return BAS_OK;
}

// The flush keeps an old target's content safe: once the rename has put the new file in its place, a crash before the
// system wrote the new data would leave neither. So the new data is flushed before a rename that replaces a target,
// or that stands in for one that the caller moved aside, and only then. A rename that takes a free name loses nothing
// if the data never arrives, and in the temporary folder the setup makes all again that it finds missing: there a file
// that replaces another is not flushed either. Under Wine each flush is an fsync of the host's file, which costs far
// more than the rest of a small file's write.
KivBasResult KivBasWholeFile::FlushBeforeReplacing() {
  if (flushed_ || folder_->IsTemporary()) return BAS_OK;
  IO_STATUS_BLOCK io_status{};
  KIV_TRY(NtResult(ZwFlushBuffersFile(stream_.handle(), &io_status)));
  flushed_ = true;
  return BAS_OK;
}

KivBasResult KivBasWholeFile::Commit() {
  if (!stream_.IsOpen() || folder_ == nullptr) return BAS_E_NOT_INITIALIZED;
  if (stands_in_ == KivBasStandsIn::kForOneMovedAside) KIV_TRY(FlushBeforeReplacing());
  if (direct_) {
    folder_ = nullptr;
    return stream_.Close();
  }
  KivBasResult renamed = KivBasRenameOpenFile(stream_.handle(), folder_->handle(), name_, KivBasIfExists::kFail);
  if ((renamed == BAS_E_ALREADY_EXISTS || renamed == BAS_E_ACCESS_DENIED) && if_exists_ == KivBasIfExists::kReplace) {
    KIV_TRY(CheckTarget(*folder_, name_));
    renamed = KivBasRenameOnto(*folder_, name_, [this] {
      KIV_TRY(FlushBeforeReplacing());
      return KivBasRenameOpenFile(stream_.handle(), folder_->handle(), name_, KivBasIfExists::kReplace);
    });
  }
  KIV_TRY(renamed);
  folder_ = nullptr;
  return stream_.Close();
}

void KivBasWholeFile::Discard() {
  if (stream_.IsOpen() && folder_ != nullptr)
    (void)BasSetFileInformation(stream_.handle(), FileDispositionInformation, FILE_DISPOSITION_INFORMATION{TRUE});
  (void)stream_.Close();
  folder_ = nullptr;
  direct_ = false;
}

KivBasResult KivBasCopyFileWhole(KivBasStringView source, const KivBasCheckedFolder& folder, KivBasStringView name,
                                 KivBasIfExists if_exists, KivBasStandsIn stands_in) {
  KivBasHandle from;
  uint64_t size = 0;
  KIV_TRY(KivBasOpenForReadingWithoutLinks(source, folder.base(), from, size));
  return KivBasCopyOpenFileWhole(from.Get(), size, folder, name, if_exists, stands_in);
}

KivBasResult KivBasCopyOpenFileWhole(HANDLE source, uint64_t size, const KivBasCheckedFolder& folder,
                                     KivBasStringView name, KivBasIfExists if_exists, KivBasStandsIn stands_in) {
  KivBasWholeFile file;
  KIV_TRY(file.Begin(folder, name, if_exists, size, stands_in));
  KIV_TRY(KivBasCopyOpenFile(source, file.stream().handle(), size));
  return file.Commit();
}
