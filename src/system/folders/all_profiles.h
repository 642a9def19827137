#pragma once

#include "base/containers/vector.h"
#include "base/text/string.h"

// Appends the existing folders named `relative_path`: first the one for all users, then those below each profile's
// local and roaming application data. With both `second_folder` and `product_version`, the one for all users lies in
// that product's data folder.
KivBasResult KivBasCollectFolderInAllProfiles(KivBasStringView relative_path, KivBasStringView second_folder,
                                              KivBasStringView product_version, KivBasStringVector& folders);

// A folder that a collection found, with the SID text of the user whose profile gave it; empty for all users.
struct KivBasProfileFolder {
  KivBasString path;
  KivBasString user_sid;
};

// The same, with each folder's user.
KivBasResult KivBasCollectFolderInAllProfiles(KivBasStringView relative_path, KivBasStringView second_folder,
                                              KivBasStringView product_version,
                                              KivBasVector<KivBasProfileFolder>& folders);

// Tries `relative_path` below base\Kiv and below base\second_folder. An empty base has no candidates.
KivBasResult KivBasAddProfileFolderCandidates(KivBasStringView base, KivBasStringView relative_path,
                                              KivBasStringView second_folder, KivBasStringVector& folders);

// A path below the native system folder is also tried below the 32-bit one.
KivBasResult KivBasAddExistingDirectory(KivBasStringView path, KivBasStringVector& folders);
