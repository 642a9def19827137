#pragma once

#include "base/text/string.h"

// An installed copy is replaced through two folders beside it, named after it: the new files wait in the one, and the
// old ones go into the other. The rename of the copy's last file, the setup's own program where it is among them, is
// the point after which the replacement only goes forward; until then that file still waits beside the copy.

// Neither can end a product's name, nor the setup's folder.
inline constexpr KivBasStringView kStagedSuffix = L".new";
inline constexpr KivBasStringView kSavedSuffix = L".previous";

KivBasResult SetupNameFoldersBeside(KivBasStringView folder, KivBasString& staged, KivBasString& saved);

// The folder from which the program at `program_path` loads the engine of its own build. That is its own folder, but
// where it is the installed setup's program and its replacement was cut short before the last file was renamed, the
// old engine may have gone into the folder beside already: it is loaded from there, and the settle that it runs puts it
// back. The program is the last file where the replacement brings it; where it does not, it is of both builds.
KivBasResult SetupFindEngineFolder(KivBasStringView program_path, KivBasString& folder);

// Where the engine of the folder `engine_folder` lies once a start has settled the installed setup's folder: in that
// folder, where the engine was loaded from a folder beside it as above, since the settle empties and deletes those;
// empty for any other. Everything that such an engine took from its own folder then names one that is gone.
KivBasResult SetupFindSettledEngineFolder(KivBasStringView engine_folder, KivBasString& folder);
