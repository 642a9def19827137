#pragma once

// A folder to write in, opened so that no link on the way can lead what is written there elsewhere. Below the folders
// that the setup makes for itself a link can only have been planted. The entries in it are opened and renamed by name
// through its handle, so once it is open nothing can be swapped in above them. It is opened once for all the files
// that go into it. One thread uses it at a time.

#include "base/native/handle.h"
#include "base/text/string.h"
#include "system/files/attributes.h"
#include "system/files/copy_move.h"
#include "system/files/links.h"

class KivBasCheckedFolder {
 public:
  // Opens the folder, making those that are missing. The folders that the setup makes for itself are those below the
  // current user's temporary folder, below the common application data and below `base` (the install base folder,
  // where the caller knows one); anywhere else only the folder itself is. The longest of those roots that holds the
  // folder is opened as it is: it, and the folder above a folder outside them all, may be a link that an administrator
  // made. From there on each folder is opened through the one above it without following a link, and a link among
  // them gives BAS_E_NOT_SUPPORTED before anything is made. Where Wine shows a link to a folder only by its attributes,
  // those are asked for first.
  KivBasResult Open(KivBasStringView folder, KivBasStringView base = {});

  // Opens a folder that is there in the same way, and makes none: one that is missing gives BAS_E_FILE_NOT_FOUND or
  // BAS_E_PATH_NOT_FOUND. For what is only to be deleted.
  KivBasResult OpenExisting(KivBasStringView folder, KivBasStringView base = {});

  // Opens the folder of the file `path` in the same way, and gives the file's name in it.
  KivBasResult OpenFolderOf(KivBasStringView path, KivBasString& name, KivBasStringView base = {});

  bool IsOpen() const { return folder_.IsValid(); }
  HANDLE handle() const { return folder_.Get(); }

  // Whether it lies in the current user's temporary folder, where the setup keeps only what it can make again.
  bool IsTemporary() const { return temporary_; }

  // The path of an entry in it, spelt as the folder was given to Open, for the calls that take only a path.
  KivBasResult PathOf(KivBasStringView name, KivBasString& path) const;

  // The entry `name` in the folder (one name, neither "." nor ".."), opened through its handle without following a
  // link (see KivBasOpenWithoutFollowing). A link, one that the system followed among them, gives BAS_E_NOT_SUPPORTED.
  KivBasResult OpenEntry(KivBasStringView name, const KivBasOpenRequest& request, KivBasHandle& entry) const;

  // Where the entry is, for KivBasOpenWithoutFollowing. `name` must outlive the location.
  KivBasResult Locate(KivBasStringView name, KivBasEntryLocation& location) const;

  // The attributes of an entry, asked through its own handle. A missing one gives BAS_E_FILE_NOT_FOUND.
  KivBasResult QueryEntry(KivBasStringView name, KivBasFileBasicInfo& info) const;

  // Renames an entry to another name in this folder, both through its handle. A link is renamed itself.
  KivBasResult Rename(KivBasStringView from, KivBasStringView to, KivBasIfExists if_exists) const;
  // The same into another open folder of the same volume, whose handle names the target's folder.
  KivBasResult MoveInto(KivBasStringView from, const KivBasCheckedFolder& into, KivBasStringView to,
                        KivBasIfExists if_exists) const;

 private:
  enum class Missing : bool { kFail, kMake };
  KivBasResult OpenWith(KivBasStringView folder, KivBasStringView base, Missing missing);

  KivBasString given_;
  KivBasString nt_path_;
  KivBasHandle folder_;
  bool temporary_ = false;
};
