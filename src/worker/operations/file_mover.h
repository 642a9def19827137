#pragma once

#include "base/text/string_view.h"
#include "log/trace.h"
#include "system/files/checked_folder.h"

// Leaves files and folders for Windows to delete at its next start. Windows takes only a name for that, and deletes
// whatever has it by then, so what is left for the restart first goes to a name that no later run uses (the name that
// it had, a dot and a new "kiv-" GUID), and only that name is left: a later run that makes a file where this one was
// loses nothing to the restart. A name is left only in a folder that no other user may change until then: each is
// reached as KivBasCheckedFolder::OpenExisting reaches it, with the install base that the setup recorded, and must be
// unchangeable (KivBasCheckedFolder::IsUnchangeable). A link on the way, or a folder that another user may change,
// gives BAS_E_NOT_SUPPORTED and nothing is left. What is not there now gives BAS_E_FILE_NOT_FOUND. It keeps nothing but
// the logger of whoever made it.
class KivSetupFileMover {
 public:
  explicit KivSetupFileMover(KivNamedLogger logger) : logger_(logger) {}

  // The folder is set aside into a new folder beside it: first each entry that it holds, as Windows lets a running
  // program or a file held with delete sharing be moved but not the folder above it, then the folder itself. A link
  // in it, what another user made (KivBasRequireMadeBySetup), a folder in it that another user may change, and a
  // folder in it that holds one of the last two at any depth are left as they are with all that they hold, and so the
  // folder stays too; nor is a folder of another user's moved. A link further down moves with its folder. An entry
  // that cannot be moved stays where it is and is not left for the restart, unless the folder could be moved with it:
  // a later replacement, which empties the folder before it uses it, deletes it once it is free. What was set aside
  // goes children first, each folder entered through the one above it; a link in it, or a folder that another user may
  // change, stays with the folders above it, and a child that fails is only traced. The tree's own folder may not be a
  // link.
  KivBasResult ScheduleTreeDelete(KivBasStringView folder) const;

  // The entry `name` of a folder that is open already, renamed in it first. A link gives BAS_E_NOT_SUPPORTED, and
  // another user's entry BAS_E_NOT_OWNER.
  KivBasResult ScheduleEntry(const KivBasCheckedFolder& folder, KivBasStringView name) const;

  // A file left for the restart by its own name, once judged as the setup's own in a folder that no other user may
  // change. Only for the marker of a pending restart, which later runs look for by that name: one of them that writes
  // it before the restart writes it for that same restart (a marker of this boot holds the others back), and after the
  // restart none is there any more, so what holds the name when Windows deletes it is always a marker that was to go.
  KivBasResult ScheduleFileDeleteByName(KivBasStringView path) const;

 private:
  KivBasResult SetAside(KivBasCheckedFolder top, KivBasStringView base, KivBasCheckedFolder& aside) const;
  KivBasResult ListMovable(const KivBasCheckedFolder& folder, KivBasStringVector& movable, bool& keeps_folder) const;
  bool IsOurs(const KivBasCheckedFolder& folder, const KivBasDirectoryRecord& entry, KivBasCheckedFolder& child) const;
  bool HoldsOnlyOurs(KivBasCheckedFolder top) const;
  bool IsMadeBySetup(const KivBasCheckedFolder& folder, KivBasStringView name) const;
  KivBasResult ScheduleChildren(KivBasCheckedFolder top) const;
  KivBasResult Schedule(const KivBasCheckedFolder& folder, KivBasStringView name) const;
  KivBasResult Schedule(KivBasStringView path) const;

  KivNamedLogger logger_;
};
