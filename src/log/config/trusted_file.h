#pragma once

// A configuration file says which files the log writes, moves and deletes, so it is taken only from whom the process
// trusts. Other users may create folders such as <common application data>\Kiv\log\setup1 and put files in them.

#include "log/results.h"
#include "system/files/file_stream.h"
#include "system/security/sid.h"

// Opens a configuration file for reading when its owner is the Administrators group, SYSTEM or the current user (in a
// process with administrator rights, one of KivBasTrustedToChange), and neither it nor a folder on its way is a link
// (LogOpenRefusingLinks). Below <common application data>\Kiv it and every
// folder from Kiv down must also be owned by one of them, and no one else may change them, judged in the walk that
// opens the file (KivBasOpenProtectedFile).
// Otherwise the file counts as absent: LOG_E_UNTRUSTED_OWNER, with the owner of what was refused, or
// LOG_E_LINK_REFUSED.
KivBasResult LogOpenTrustedFile(KivBasStringView path, KivBasFileStream& file, KivBasSid& owner);

inline bool LogIsRefusedFile(KivBasResult result) {
  return result == LOG_E_UNTRUSTED_OWNER || result == LOG_E_LINK_REFUSED;
}
