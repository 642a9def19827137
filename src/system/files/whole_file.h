#pragma once

// A file that is replaced whole or not at all. The new content goes into a file of a fresh temporary name in the same
// checked folder; Commit renames it over the target through the folder's handle, and flushes it first where it replaces
// a file outside the temporary folder. Until then the old target stays exactly as it was, and unless Commit succeeds
// the temporary file is deleted when the object ends. Readers of the target see either the old file or the new one,
// never a part. In a folder that no one uses yet (KivBasCheckedFolder::IsNew) a target that is not there is written
// under its own name instead, and deleted in the same way unless Commit succeeds. One thread uses it at a time.
//
//   KivBasWholeFile file;
//   KIV_TRY(file.Begin(path, KivBasIfExists::kReplace));
//   KIV_TRY(file.stream().Write(data, size));
//   return file.Commit();

#include "system/files/checked_folder.h"
#include "system/files/file_stream.h"

// Whether the new file stands in for one that the caller moved aside itself, so that its data is flushed before it
// takes the free name too, as before any rename that replaces a target.
enum class KivBasStandsIn { kForNone, kForOneMovedAside };

class KivBasWholeFile {
 public:
  KivBasWholeFile() = default;
  KivBasWholeFile(const KivBasWholeFile&) = delete;
  KivBasWholeFile& operator=(const KivBasWholeFile&) = delete;
  ~KivBasWholeFile() { Discard(); }

  // Opens the folder of `path` as KivBasCheckedFolder::Open does, with the same `base`, and begins the file there.
  KivBasResult Begin(KivBasStringView path, KivBasIfExists if_exists, KivBasStringView base = {}, uint64_t size = 0,
                     KivBasStandsIn stands_in = KivBasStandsIn::kForNone);

  // Begins the file `name` in an open folder, which must stay open until the file is committed or discarded. With kFail
  // a target that is there gives BAS_E_ALREADY_EXISTS before anything is written. `size` is what the file will hold,
  // if known.
  KivBasResult Begin(const KivBasCheckedFolder& folder, KivBasStringView name, KivBasIfExists if_exists,
                     uint64_t size = 0, KivBasStandsIn stands_in = KivBasStandsIn::kForNone);

  // Where the new content goes. It may be read back too.
  KivBasFileStream& stream() { return stream_; }

  // Puts the new file in the target's place. A target that is a link or has another name elsewhere (a hard link) gives
  // BAS_E_NOT_SUPPORTED and is not touched. A read-only target is replaced too; a target that another process holds
  // open may make the rename fail, and then the old target stays. Either way the temporary file is gone.
  KivBasResult Commit();

  // Deletes the temporary file. Nothing else changes.
  void Discard();

 private:
  KivBasResult Create(const KivBasCheckedFolder& folder, KivBasStringView name, uint64_t size);
  KivBasResult FlushBeforeReplacing();

  KivBasCheckedFolder own_folder_;
  const KivBasCheckedFolder* folder_ = nullptr;
  KivBasString name_;
  KivBasIfExists if_exists_ = KivBasIfExists::kReplace;
  KivBasStandsIn stands_in_ = KivBasStandsIn::kForNone;
  bool flushed_ = false;
  // Written under its own name.
  bool direct_ = false;
  KivBasFileStream stream_;
};

// The source's data, times of last access and write and attributes, written whole to the target `name` in an open
// folder. The source is opened as KivBasOpenForReadingWithoutLinks opens it, with the folder's install base: a link on
// its way, or a source that is one, gives BAS_E_NOT_SUPPORTED.
KivBasResult KivBasCopyFileWhole(KivBasStringView source, const KivBasCheckedFolder& folder, KivBasStringView name,
                                 KivBasIfExists if_exists, KivBasStandsIn stands_in = KivBasStandsIn::kForNone);

// The same from a source that is open for synchronous reading and holds `size` bytes.
KivBasResult KivBasCopyOpenFileWhole(HANDLE source, uint64_t size, const KivBasCheckedFolder& folder,
                                     KivBasStringView name, KivBasIfExists if_exists,
                                     KivBasStandsIn stands_in = KivBasStandsIn::kForNone);
