#pragma once

#include "base/text/string_view.h"

// Whether an object path, as the path converter gives it, names the root of a volume or of a share, or something
// above one: \??\C:\, \??\Volume{...}\, \Device\HarddiskVolume1\, \Device\Harddisk0\Partition1\,
// \??\UNC\host\share\, \Device\Mup\host\share\ (also with a redirector's ";" names before the host), any of
// these behind \??\GLOBALROOT or \??\Global, and with "." and ".." components that lead back up to the root. Case
// does not matter. A path outside the device directories, such as \SystemRoot\x, is never a root here.
bool KivBasIsVolumeRootObjectPath(KivBasStringView path);
