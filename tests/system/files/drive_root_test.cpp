/*
 * Checks that a tree delete refuses the root of a volume or share however the path spells it, and
 * that folders below such roots are not mistaken for one. The roots go through
 * KivBasDeleteDirectoryTree itself, while the folders are only put to KivBasIsDriveRoot, so no
 * delete is attempted on them.
 */
#include "system/files/delete.h"
#include "tests/support/results.h"

namespace {

// None of these exists, so that a broken guard deletes nothing. Roots that the prefix can reach are tried from outside.
TEST(DeleteTree, RefusesARootInAnySpelling) {
  // The exact code matters here: a path that does not exist could fail for other reasons, and only
  // BAS_E_INVALIDARG shows that the guard refused it.
  for (const auto* root : {LR"(Q:\)",
                           LR"(Q:\.)",
                           LR"(Q:\dir\..)",
                           LR"(\\?\Q:\)",
                           LR"(\\?\Q:\dir\..)",
                           LR"(\\?\Volume{0a1b2c3d-0000-0000-0000-100000000000}\)",
                           LR"(\\.\Volume{0a1b2c3d-0000-0000-0000-100000000000})",
                           LR"(\\?\GLOBALROOT\Device\HarddiskVolume97\)",
                           LR"(\Device\HarddiskVolume97\)",
                           LR"(\\?\GLOBALROOT\Device\Harddisk9\Partition1\)",
                           LR"(\\?\GLOBALROOT\??\Q:\)",
                           LR"(\\?\Global\Q:)",
                           LR"(\\nohost\C$\)",
                           LR"(//nohost/C$/)",
                           LR"(\\?\UNC\nohost\C$)",
                           LR"(\??\UNC\nohost\C$\dir\..)",
                           LR"(\\?\GLOBALROOT\ArcName\multi(0)disk(0)rdisk(0)partition(9)\)",
                           LR"(\\?\GLOBALROOT\Sessions\0\DosDevices\00000000-0003e7a1\Global\Q:\)",
                           LR"(\\?\GLOBALROOT\Device\WebDavRedirector\nohost\share\)",
                           LR"(Q:\:$I30:$INDEX_ALLOCATION)",
                           LR"(Q:\::$INDEX_ALLOCATION)"})
    EXPECT_EQ(KivBasDeleteDirectoryTree(root, KivBasRecursive::kYes), BAS_E_INVALIDARG) << root;
  // These reuse prefixes from the list above with one component added. The trailing backslash of
  // the first must not turn it into a root.
  for (const auto* folder : {LR"(Q:\dir\)", LR"(\\?\Volume{0a1b2c3d-0000-0000-0000-100000000000}\dir)",
                             LR"(\Device\HarddiskVolume97\dir)", LR"(\\nohost\C$\dir)"})
    EXPECT_FALSE(KivBasIsDriveRoot(folder)) << folder;
}

}  // namespace
