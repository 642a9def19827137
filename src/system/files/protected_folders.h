#pragma once

// Two folders of the common application data hold what the elevated worker writes for other runs and other
// processes: Kiv (package_bck.cfg, the backups that a repair copies into the install folder, the shared log
// configurations) and Common Files (the machine id's store). Any user may have made either, or a folder below Kiv,
// before the setup first ran, and given themselves the right to change what is inside. The worker takes over no such
// folder: before it writes, it moves one aside and makes a fresh one of its own; and a reader takes from there only
// what no one else may change. Paths elsewhere are left to the callers' other checks. Any thread may call these.

#include "base/result.h"
#include "base/text/string.h"
#include "system/files/file_stream.h"
#include "system/files/trusted_to_change.h"

// The length of the part of an object path that names <common application data>\Kiv or <common application
// data>\Common Files, when the path is that folder or lies below it; 0 otherwise. `common_data` is the object path of
// the common application data.
size_t KivBasProtectedRootLength(KivBasStringView nt_path, KivBasStringView common_data);

// Whether the path names one of those folders or something below it.
bool KivBasLiesInProtectedFolder(KivBasStringView path);

// What a reader or KivBasProtectDataFolders refused: the file or folder in the way, and its owner (none where it could
// not be read).
struct KivBasProtectionRefusal {
  KivBasString path;
  KivBasSid owner;
};

// Succeeds when the file does not lie in one of those folders, or when it and every folder from there down are owned
// by one of those trusted to change them (KivBasTrustedToChange) and no one else may write, move or delete them.
// Otherwise BAS_E_NOT_OWNER, and `refusal` tells which; a link on the way gives BAS_E_NOT_SUPPORTED. A file that is
// not there gives BAS_E_FILE_NOT_FOUND or BAS_E_PATH_NOT_FOUND.
KivBasResult KivBasRequireProtectedFile(KivBasStringView path, KivBasProtectionRefusal& refusal);

// Judges the file in the same way and opens it for reading through the very handles that were judged, so that
// nothing can be swapped in between. A file elsewhere is opened by its path.
KivBasResult KivBasOpenProtectedFile(KivBasStringView path, KivBasFileStream& file, KivBasProtectionRefusal& refusal);

// For a process with administrator rights, before it writes into `folder`: where that lies in one of those folders,
// it and every folder below it down to `folder` are opened through the one above, each as it is where it passes the
// judgement of KivBasRequireProtectedFile, or else made, owned by the Administrators group with an access list of its
// own (Administrators and SYSTEM full, Users read and traverse) given in the create call itself. What is there and
// fails, is no folder or is a link, is first renamed itself through the folder above to NAME.moved- and a GUID, and
// nothing in it, nor what a link leads to, is opened. What was moved aside stays; once 8 entries were moved aside from
// one name, nothing more is. Where the move fails (as while another user holds what is inside open), where the folder
// is made again each time, or where that bound is reached, nothing is changed further down: BAS_E_NOT_SUPPORTED, and
// `refusal` names what is in the way and its owner.
// `made`, where given, tells whether the walk made `folder` itself.
KivBasResult KivBasProtectDataFolders(KivBasStringView folder, KivBasProtectionRefusal& refusal, bool* made = nullptr);
