#pragma once

#include "base/text/string_view.h"
#include "log/trace.h"
#include "system/files/checked_folder.h"

// Leaves files and folders for Windows to delete at its next start. Windows takes only a name for that, and deletes
// whatever has it by then, so a name is left only in a folder that no other user may change until then: each is reached
// as KivBasCheckedFolder::OpenExisting reaches it, with the install base that the setup recorded, and must be
// unchangeable (KivBasCheckedFolder::IsUnchangeable). A link on the way, or a folder that another user may change,
// gives BAS_E_NOT_SUPPORTED and nothing is left. What is not there now gives BAS_E_FILE_NOT_FOUND. It keeps nothing but
// the logger of whoever made it.
class KivSetupFileMover {
 public:
  explicit KivSetupFileMover(KivNamedLogger logger) : logger_(logger) {}

  // Children first, each folder entered through the one above it. A link in the tree, and a folder in it that another
  // user may change, or a file in it that another user owns (KivBasRequireMadeBySetup), are left as they are with all
  // that they hold, and so the folders above them stay too; a child that fails is only traced. The tree's own folder
  // may not be a link.
  KivBasResult ScheduleTreeDelete(KivBasStringView folder) const;
  KivBasResult ScheduleFileDelete(KivBasStringView path) const;

  // The entry `name` of a folder that is open already. A link gives BAS_E_NOT_SUPPORTED, and another user's entry
  // BAS_E_NOT_OWNER.
  KivBasResult ScheduleEntry(const KivBasCheckedFolder& folder, KivBasStringView name) const;

 private:
  KivBasResult ScheduleChildren(KivBasCheckedFolder top) const;
  KivBasResult Schedule(const KivBasCheckedFolder& folder, KivBasStringView name) const;
  KivBasResult Schedule(KivBasStringView path) const;

  KivNamedLogger logger_;
};
