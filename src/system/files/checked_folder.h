#pragma once

// A folder to write in, opened so that no link on the way can lead what is written there elsewhere. Below the folders
// that the setup makes for itself a link can only have been planted. The entries in it are opened and renamed by name
// through its handle, so once it is open nothing can be swapped in above them. It is opened once for all the files
// that go into it. One thread uses it at a time.

#include "base/native/handle.h"
#include "base/text/string.h"
#include "system/files/attributes.h"
#include "system/files/copy_move.h"
#include "system/files/directory_enumerator.h"
#include "system/files/links.h"

class KivBasCheckedFolder {
 public:
  // Opens the folder, making those that are missing. The folders that the setup makes for itself are those below the
  // current user's temporary folder, below the common application data and below `base` (the install base folder,
  // where the caller knows one); anywhere else only the folder itself is. The longest of those roots that holds the
  // folder is where the checked part of the walk starts. The temporary folder and the common application data are
  // opened as they are. The install base, and the folder above a folder outside all roots, are reached from the
  // drive's root through each folder on the way, and a link there is followed only where the Administrators, SYSTEM
  // or TrustedInstaller own it (KivBasFollowTrustedLink): another user's gives BAS_E_NOT_SUPPORTED. From the root on
  // each folder is opened through the one above it without following a link, and a link among them gives
  // BAS_E_NOT_SUPPORTED before anything is made. Where Wine shows a link to a folder only by its attributes, those are
  // asked for first. What is opened here is to be written in, so at or below the install base it must be
  // unchangeable (IsUnchangeable): the walk gives BAS_E_NOT_SUPPORTED at the first folder that is not, before it makes
  // anything below, and the folders that it makes on the way to the base get the protected descriptor
  // (KivBasProtectedFolderDescriptor) in their create call.
  KivBasResult Open(KivBasStringView folder, KivBasStringView base = {});

  // Opens a folder that is there in the same way, and makes none: one that is missing gives BAS_E_FILE_NOT_FOUND or
  // BAS_E_PATH_NOT_FOUND. For what is only to be deleted or read, which the caller judges by IsUnchangeable.
  KivBasResult OpenExisting(KivBasStringView folder, KivBasStringView base = {});

  // Opens the folder of the file `path` in the same way, and gives the file's name in it.
  KivBasResult OpenFolderOf(KivBasStringView path, KivBasString& name, KivBasStringView base = {});
  KivBasResult OpenExistingFolderOf(KivBasStringView path, KivBasString& name, KivBasStringView base = {});

  // Opens the folder `name` that is there in an open one through its handle, as the walk opens each folder below its
  // root: a link gives BAS_E_NOT_SUPPORTED. It is unchangeable where both are.
  KivBasResult OpenChild(const KivBasCheckedFolder& parent, KivBasStringView name);

  // Returns once the names made, renamed and deleted in it are on the disk. The folder is opened for it anew through
  // its own handle, as flushing needs write access, which the walk does not ask for.
  KivBasResult Flush() const;

  // Lists what it holds, through its own handle.
  KivBasResult List(KivBasEntryFilter filter, KivBasDirectoryEnumerator& listing) const;

  bool IsOpen() const { return folder_.IsValid(); }
  HANDLE handle() const { return folder_.Get(); }

  // Whether the open that gave it made it, or its caller right before (CountAsNew): nothing in it was there before the
  // open, so no one uses it yet.
  bool IsNew() const { return new_; }
  void CountAsNew() { new_ = true; }

  // Whether it lies in the current user's temporary folder, where the setup keeps only what it can make again.
  bool IsTemporary() const { return temporary_; }

  // Whether no one but those trusted to change it (KivBasTrustedToChange) may change it or any folder that the walk
  // opened on its way from the root, nor add, rename or delete an entry in them (KivBasRequireProtected),
  // so that a path to something in it names the same thing later, as at the next restart. Below the common application
  // data that is each folder from Kiv down; the temporary folder and the install base themselves count as such.
  bool IsUnchangeable() const { return unchangeable_; }

  // Whether it lies below the common application data, where every user may make a folder first.
  bool InCommonData() const { return common_data_; }

  // The install base folder that it was opened with, for what else is opened near it.
  KivBasStringView base() const { return base_; }

  // Its path, and that of an entry in it, spelt as the folder was given to Open, for the calls that take only a path.
  KivBasStringView path() const { return given_; }
  KivBasResult PathOf(KivBasStringView name, KivBasString& path) const;

  // The entry `name` in the folder (one name, neither "." nor ".."), opened through its handle without following a
  // link (see KivBasOpenWithoutFollowing). A link, one that the system followed among them, gives BAS_E_NOT_SUPPORTED.
  KivBasResult OpenEntry(KivBasStringView name, const KivBasOpenRequest& request, KivBasHandle& entry) const;

  // Where the entry is, for KivBasOpenWithoutFollowing. `name` must outlive the location.
  KivBasResult Locate(KivBasStringView name, KivBasEntryLocation& location) const;

  // The attributes of an entry, asked through its own handle. A missing one gives BAS_E_FILE_NOT_FOUND.
  KivBasResult QueryEntry(KivBasStringView name, KivBasFileBasicInfo& info) const;

  // Renames an entry to another name in this folder, both through its handle. A link is renamed itself. With kReplace
  // a read-only file in the way is replaced too (KivBasRenameOnto). Only what the setup made moves, judged on the
  // handle that renames it (KivBasRequireMadeBySetup): another user's entry stays, with BAS_E_NOT_OWNER.
  KivBasResult Rename(KivBasStringView from, KivBasStringView to, KivBasIfExists if_exists) const;
  // The same into another open folder of the same volume, whose handle names the target's folder.
  KivBasResult MoveInto(KivBasStringView from, const KivBasCheckedFolder& into, KivBasStringView to,
                        KivBasIfExists if_exists) const;

 private:
  enum class Missing : bool { kFail, kMake };
  KivBasResult OpenWith(KivBasStringView folder, KivBasStringView base, Missing missing);
  KivBasResult OpenFolderOfWith(KivBasStringView path, KivBasString& name, KivBasStringView base, Missing missing);

  KivBasString given_;
  KivBasString base_;
  KivBasString nt_path_;
  KivBasHandle folder_;
  bool new_ = false;
  bool temporary_ = false;
  bool common_data_ = false;
  bool unchangeable_ = false;
};

// Opens a data file to read it through its folder, which is opened as KivBasCheckedFolder::OpenExisting opens it with
// `base`, and never through a link: a link among its folders, or the file itself being one, gives BAS_E_NOT_SUPPORTED.
// Below the common application data the file is taken only where it and its folders are unchangeable
// (KivBasCheckedFolder::IsUnchangeable, and the file judged in the same way), so that what was judged before is what
// is read: otherwise BAS_E_NOT_SUPPORTED as well. `size` is what the file holds.
KivBasResult KivBasOpenForReadingWithoutLinks(KivBasStringView path, KivBasStringView base, KivBasHandle& file,
                                              uint64_t& size);

// The same for the file `name` in a folder that is open already.
KivBasResult KivBasOpenForReadingIn(const KivBasCheckedFolder& folder, KivBasStringView name, KivBasHandle& file,
                                    uint64_t& size);

// Walks from the drive's root to `folder` as KivBasCheckedFolder::Open walks the way to an install base, through the
// folders that are there, and tells whether no one but those trusted to change them (KivBasTrustedToChange) may rename
// or delete any of them, `folder` among them, so that a folder made below later stays where it is. A
// link on the way that another user owns gives BAS_E_NOT_SUPPORTED, and one of the folders being a file
// BAS_E_PATH_NOT_FOUND.
KivBasResult KivBasJudgeWayToFolder(KivBasStringView folder, bool& unmovable);
