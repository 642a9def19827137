#pragma once

#include "base/text/string_view.h"

// Whether an object path, as the path converter gives it, names the root of a volume or of a share, or something
// above one: \??\C:\, \??\Volume{...}\, \Device\HarddiskVolume1\, \Device\Harddisk0\Partition1\,
// \??\UNC\host\share\, \Device\Mup\host\share\ (also with a redirector's ";" names before the host), any of
// these behind \??\GLOBALROOT, \??\Global, \ArcName or a logon session's \Sessions\0\DosDevices\<LUID>, and with
// "." and ".." components, or a stream of the empty name (C:\::$INDEX_ALLOCATION), that lead back to the root. Case
// does not matter. A path outside the device directories, such as \SystemRoot\x, is never a root here; a tree delete
// asks the folder that it opened as well.
bool KivBasIsVolumeRootObjectPath(KivBasStringView path);
